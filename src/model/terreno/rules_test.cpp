/*
 * Checks the terrain rules through their public functions: the exact text that Encode writes, what
 * Read accepts and refuses, the lookups by name and by graphic, the beach test and the life of the
 * neighbour index. Most tests start from one sample rule set and change their own copy of it.
 * Several expectations compare whole stretches of text, so a change to field order, omitted fields
 * or line breaks shows up here.
 */
#include "model/terreno/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::terreno {
namespace {

using Lists = std::vector<std::vector<int64_t>>;

// The sample mixes filled, empty and absent lists, and its base name holds an accent and angle
// brackets, so that one round trip covers all of these. Other tests rely on its graphic numbers
// and group names, so changing them changes their expected values too.
Rules sampleRules() {
  Rules rules;
  rules.Base = "clásica <1>";
  Terrain water{.ID = "agua",
                .Groups = std::vector<std::string>{"agua"},
                .Graphics = std::vector<Span>{{300, 310}},
                .Block = 1,
                .Water = true,
                .Seen = 7};
  // The second edge has no Other, a negative phase and a block list that is present but empty.
  water.Edges = std::vector<Edge>{
      {.In = true,
       .Mask = 31,
       .Other = "pasto",
       .Phase = 2,
       .Blocks = std::vector<Block>{{.N = 3, .G1 = std::vector<int64_t>{301}, .Blocked = "1"}}},
      {.Mask = 1, .Phase = -1, .Blocks = std::vector<Block>{}},
  };
  // The group tierra has no ground of that name, while barro has one. Find is tested on this
  // difference. Edges stays absent.
  Terrain road{.ID = "camino",
               .Groups = std::vector<std::string>{"tierra", "barro"},
               .Graphics = std::vector<Span>{{400, 410}, {500, 500}},
               .Block = 2,
               .X = -1,
               .Pieces = true,
               .Width = 3};
  rules.Terrains = std::vector<Terrain>{water, road};
  // The ground barro has a sheet but no phases, which separates GroupOf from CategoryOf. Its
  // category, tierra, differs from its group.
  rules.Grounds = std::vector<Ground>{
      {.Group = "pasto",
       .Category = "pasto",
       .Period = 2,
       .Phases = Lists{{100}, {101, 102}, {}, {103}},
       .Seen = 9},
      {.Group = "barro", .Category = "tierra", .Sheet = Lists{{500, 501}, {502, 503}}, .X = 1, .Blocked = 60},
      {.Group = "agua", .Category = "agua", .Phases = Lists{{300}}},
  };
  rules.BesideGroups = std::vector<Beside>{{.Group = "pasto",
                                            .Graphics = std::vector<Span>{{100, 103}},
                                            .Right = std::vector<std::string>{"arena & <agua>"},
                                            .Pairs = std::vector<std::array<int64_t, 3>>{{100, 101, 0}}}};
  return rules;
}

TEST(TerrenoRules, EncodeReadEncodeIsByteExact) {
  const Rules rules = sampleRules();
  const auto first = Encode(rules);
  ASSERT_TRUE(first) << first.error().Text();
  const auto back = Read(*first);
  ASSERT_TRUE(back) << back.error().Text();
  // Comparing a second encoding with the first shows that nothing the text holds is lost or
  // altered by reading.
  const auto second = Encode(*back);
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second);
  // The head quotes the base as it is; inside records <, > and & are escaped.
  EXPECT_TRUE(
      first->starts_with("{\"base\":\"clásica <1>\",\"terrains\":[\n{\"id\":\"agua\",\"groups\":[\"agua\"],"))
      << *first;
  EXPECT_NE(first->find("\"right\":[\"arena \\u0026 \\u003cagua\\u003e\"]"), std::string::npos);
  // The second edge shows which fields drop out: in and other are gone at their defaults, while
  // mask, phase and the empty block list are written.
  EXPECT_NE(first->find("\"seen\":7,\"edges\":[\n{\"in\":true,\"mask\":31,\"other\":\"pasto\",\"phase\":2,"
                        "\"blocks\":[{\"n\":3,\"g1\":[301],\"blocked\":\"1\"}]},\n{\"mask\":1,\"phase\":-1,"
                        "\"blocks\":[]}\n]},\n"),
            std::string::npos)
      << *first;
  // The road has no edge list at all: it is written as an empty one.
  EXPECT_NE(
      first->find("\"pieces\":true,\"width\":3,\"score\":0,\"seen\":0,\"edges\":[\n]}\n],\"grounds\":[\n"),
      std::string::npos);
  // An absent phases list is written as null and a zero period as 0, whereas an absent sheet would
  // be left out.
  EXPECT_NE(
      first->find("{\"group\":\"barro\",\"category\":\"tierra\",\"period\":0,\"phases\":null,\"seen\":0,"
                  "\"sheet\":[[500,501],[502,503]],\"x\":1,\"blocked\":60}"),
      std::string::npos);
  // The absent below list is omitted, and the closing bracket of the last list shares a line with
  // the end of the object.
  EXPECT_TRUE(
      first->ends_with("],\"beside\":[\n{\"group\":\"pasto\",\"graphics\":[[100,103]],\"blocked\":0,"
                       "\"right\":[\"arena \\u0026 \\u003cagua\\u003e\"],\"pairs\":[[100,101,0]]}\n]}\n"));
  // An empty list stays empty and an absent one absent.
  EXPECT_TRUE(Items(back->Terrains).front().Edges->back().Blocks.has_value());
  EXPECT_FALSE(Items(back->Grounds)[1].Phases.has_value());
}

TEST(TerrenoRules, EncodeLayoutOfEmptyAndSmallSets) {
  // With no items, each list still opens and closes on separate lines.
  EXPECT_EQ(*Encode(Rules{}), "{\"base\":\"\",\"terrains\":[\n],\"grounds\":[\n],\"beside\":[\n]}\n");
  Rules rules = sampleRules();
  rules.Terrains->resize(1);
  rules.Terrains->front().Edges->resize(2);
  rules.Grounds->resize(1);
  rules.BesideGroups.reset();
  const std::string text = *Encode(rules);
  // The nine breaks follow the base line, the terrain head, its two edges, its closing bracket,
  // the grounds opening, one ground, the beside opening and the final bracket.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9) << text;
  // Quotes, backslashes and controls in the base are escaped as JSON escapes them.
  rules.Base = "a\"b\\\n";
  EXPECT_TRUE(Encode(rules)->starts_with("{\"base\":\"a\\\"b\\\\\\n\",")) << *Encode(rules);
}

// Whatever the base's name holds, the file written reads back to the same name and writes the
// same bytes again: controls that only messages escape (\a, \v, DEL, ...) must not reach it.
TEST(TerrenoRules, AnyBaseNameReadsBack) {
  // The length 6 is given for the name with a NUL because a plain literal would end at that
  // character.
  for (const std::string& base :
       std::vector<std::string>{"a\"b\\\n", "del\x7f", "bell\a tab\t vt\v", std::string("nul\0x\x01", 6),
                                "esc\x1b[1m", "<&> clásica"}) {
    Rules rules;
    rules.Base = base;
    const auto first = Encode(rules);
    ASSERT_TRUE(first) << first.error().Text();
    const auto back = Read(*first);
    ASSERT_TRUE(back) << *first << ": " << back.error().Text();
    EXPECT_EQ(back->Base, base);
    EXPECT_EQ(*Encode(*back), *first);
  }
}

// One text covers upper-case keys, an unknown key, a null list and words after the closing brace.
TEST(TerrenoRules, ReadIsLenient) {
  const auto rules =
      Read(R"({"BASE":"x","terrains":[{"ID":"agua","unknown":1,"edges":null}],"grounds":[]} tail)");
  ASSERT_TRUE(rules) << rules.error().Text();
  EXPECT_EQ(rules->Base, "x");
  EXPECT_EQ(Items(rules->Terrains).front().ID, "agua");
  EXPECT_FALSE(Items(rules->Terrains).front().Edges.has_value());
  // The empty grounds list is read as present, while beside, which the text does not mention,
  // stays absent.
  EXPECT_TRUE(rules->Grounds.has_value());
  EXPECT_FALSE(rules->BesideGroups.has_value());
  // Leniency does not stretch to a number where a list belongs.
  EXPECT_FALSE(Read("{\"terrains\":3}"));
  // The brackets go deeper than the limit of 64 and are not closed either.
  EXPECT_FALSE(Read(std::string(200, '[')));
}

TEST(TerrenoRules, FindByNameOrGroup) {
  Rules rules = sampleRules();
  // A terrain whose groups name no ground.
  rules.Terrains->push_back({.ID = "nieve", .Groups = std::vector<std::string>{"nevado"}});
  struct Case {
    std::string name, terrain, ground, error;
  };
  // An empty error means the request should succeed. The failures cover a terrain ID without any
  // ground, a group without one, and a name that matches nothing. Tierra fails although barro has
  // it as category, because Find looks at a ground's Group.
  const std::vector<Case> cases{
      {"  Agua ", "agua", "agua", ""},
      {"camino", "camino", "barro", ""},  // the first group has no ground, the second has
      {"BARRO", "camino", "barro", ""},
      {"nieve", "", "",
       "la base clásica <1> tiene bordes de nieve pero ningún suelo entero de nieve para rellenar; se pinta: "
       "agua, camino"},
      {"nevado", "", "",
       "la base clásica <1> no tiene una textura de nevado para rellenar (probá con el terreno nieve)"},
      {"tierra", "", "",
       "la base clásica <1> no tiene una textura de tierra para rellenar (probá con el terreno camino)"},
      {"lava", "", "", "la base clásica <1> no tiene reglas de bordes para \"lava\"; se pinta: agua, camino"},
  };
  for (const Case& c : cases) {
    const auto found = rules.Find(c.name);
    if (c.error.empty()) {
      ASSERT_TRUE(found) << c.name << ": " << found.error().Text();
      EXPECT_EQ(found->T->ID, c.terrain) << c.name;
      EXPECT_EQ(found->G->Group, c.ground) << c.name;
    } else {
      ASSERT_FALSE(found) << c.name;
      EXPECT_EQ(found.error().Text(), c.error);
    }
  }
  // Nieve is missing from the first list because its one group names no ground; Names lists it all
  // the same.
  EXPECT_EQ(rules.Paintable(), (std::vector<std::string>{"agua", "camino"}));
  EXPECT_EQ(rules.Names(), (std::vector<std::string>{"agua", "camino", "nieve"}));
}

// Requests come as people type them: any white space around, capitals accented or not.
TEST(TerrenoRules, FindLowersAndTrimsBeyondAscii) {
  Rules rules = sampleRules();
  // The group agua gives the new terrain a ground; without one, Find would fail even when the name
  // matches.
  rules.Terrains->push_back({.ID = "césped", .Groups = std::vector<std::string>{"agua"}});
  // The names are padded with a no-break space, an em space and an ideographic space, which
  // trimming ASCII blanks alone would leave in place.
  for (const std::string name : {"CÉSPED", "\u00a0Césped\u2003", "\u3000césped\n"}) {
    const auto found = rules.Find(name);
    ASSERT_TRUE(found) << name << ": " << found.error().Text();
    EXPECT_EQ(found->T->ID, "césped") << name;
  }
}

TEST(TerrenoRules, LookupsByGraphic) {
  const Rules rules = sampleRules();
  EXPECT_TRUE(rules.IsOf("camino", 400));
  // The last graphic of the span 400 to 410 still belongs to the road; 411 does not.
  EXPECT_TRUE(rules.IsOf("camino", 410));
  EXPECT_FALSE(rules.IsOf("camino", 411));
  EXPECT_FALSE(rules.IsOf("lava", 400));
  // 501 is only in a sheet: its group is found, its category comes from the terrain covering it.
  EXPECT_EQ(rules.GroupOf(501), "barro");
  // The road's second span covers just 500, so no terrain holds 501 and the category is empty.
  EXPECT_EQ(rules.CategoryOf(501), "");
  EXPECT_EQ(rules.CategoryOf(500), "camino");
  EXPECT_EQ(rules.CategoryOf(102), "pasto");
  EXPECT_EQ(rules.CategoryOfGroup("barro"), "tierra");
  // No ground is called roca, so the name comes back unchanged.
  EXPECT_EQ(rules.CategoryOfGroup("roca"), "roca");
  EXPECT_TRUE(rules.Wet(305));
  EXPECT_FALSE(rules.Wet(311));
  // The edge with an empty Other adds no name.
  EXPECT_EQ(Items(rules.Terrains).front().Meets(), std::vector<std::string>{"pasto"});
}

TEST(TerrenoRules, Beach) {
  // Builds a terrain seen against water and grass with the given weights. The edge without a
  // category weighs 99, more than either, to show that it is ignored.
  const auto terrain = [](int64_t water, int64_t grass) {
    return Terrain{.Edges = std::vector<Edge>{
                       {.Other = "agua", .Blocks = std::vector<Block>{{.N = water}}},
                       {.Other = "pasto", .Blocks = std::vector<Block>{{.N = grass}}},
                       {.Other = "", .Blocks = std::vector<Block>{{.N = 99}}},
                   }};
  };
  EXPECT_TRUE(IsBeach(terrain(5, 4)));
  // A tie is not enough for a beach.
  EXPECT_FALSE(IsBeach(terrain(5, 5)));
  // Zero weight against water fails even though the edge exists.
  EXPECT_FALSE(IsBeach(terrain(0, 0)));
  Terrain wet = terrain(5, 1);
  // The weights alone would make this a beach; the Water flag rules it out.
  wet.Water = true;
  EXPECT_FALSE(IsBeach(wet));
}

TEST(TerrenoRules, CopiesStartWithoutAnIndexAndTheIndexIsBuiltOnce) {
  const Rules rules = sampleRules();
  const auto* first = rules.Neighbours();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(rules.Neighbours(), first);
  Rules copy = rules;
  // The copy is changed before its first call to Neighbours, so its index is built from the new
  // graphics.
  copy.BesideGroups->front().Graphics = std::vector<Span>{{700, 700}};
  const auto* other = copy.Neighbours();
  // The first index is still alive inside rules, so a different address proves that the copy has
  // its own.
  ASSERT_NE(other, first);
  // A rule set without neighbour groups gives null.
  EXPECT_FALSE(Rules{}.Neighbours());
}

}  // namespace
}  // namespace tarvik::terreno
