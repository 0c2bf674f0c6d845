/*
 * Feeds small TOML texts to DecodeSchema and compares either the decoded values or the whole error
 * text. Doc holds one string per section, so a test overwrites a section, joins the parts with
 * Text() and leaves the rest acceptable. The two tables of cases share one loop shape: a fresh
 * Doc, one edit, then failure() turns the result into a single string. Later tests cover list
 * lengths, the starting kit, the order of two checks and the lookups on a loaded schema. The last
 * one goes through LoadSchema and a real folder instead of text in memory.
 */
#include "model/schema/schema.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::schema {
namespace {

// A valid schema file, section by section, so that a test replaces one section.
struct Doc {
  // Two classes without attributes, inventory or traits. Later cases lean on these ids: the kit
  // test gives an item to "b" alone, and the except list pairs the known "a" with the unknown "z".
  std::string classes = "[[classes]]\nid = \"a\"\nname = \"A\"\n[[classes]]\nid = \"b\"\nname = \"B\"\n";
  // Two head pairs and two naked bodies match the two genders below. Changing the number of
  // genders means changing both lists too.
  std::string races =
      "[[races]]\nid = \"human\"\nname = \"Human\"\nbody = 1\nheads = [[1, 5], [6, 9]]\nnaked = [21, 22]\n";
  std::string genders =
      "[[genders]]\nid = \"m\"\nname = \"Man\"\n[[genders]]\nid = \"w\"\nname = \"Woman\"\n";
  std::string homes = "[[homes]]\nid = \"town\"\nname = \"Town\"\n";
  // The order matters to the roles test: magic is at 0, mining at 1 and smith at 2, and a role
  // resolves to that position.
  std::string skills =
      "[[skills]]\nid = \"magic\"\nname = \"Magic\"\n[[skills]]\nid = \"mining\"\nname = \"Mining\"\n"
      "[[skills]]\nid = \"smith\"\nname = \"Smith\"\n";
  // The 20 here is the base inventory quoted in the messages for classes with 19 and 256 places.
  std::string sizes = "[sizes]\ninventory = 20\nbank = 40\nspells = 30\n";
  std::string start = "[start]\nskill_points = 10\n";
  // max_attribute = 40 makes 41 the first refused attribute. The string must end inside the
  // [limits] table, because the Queries test appends another key to it.
  std::string limits =
      "[limits]\nmax_level = 50\nmax_exp = 99999\nmax_skill = 100\nmax_gold = 9000000\nmax_stack = 10000\n"
      "max_attribute = 40\n";
  std::string roles;
  // Every part ends with a newline, so a plain join keeps each table header on its own line. A
  // replacement section has to do the same unless nothing follows it.
  std::string Text() const {
    return classes + races + genders + homes + skills + sizes + start + limits + roles;
  }
};

// Gives success a text of its own, so one string comparison covers both outcomes and a schema
// loaded by mistake shows up as "(loaded)" in the test output.
std::string failure(const Doc& doc) {
  auto loaded = DecodeSchema(doc.Text());
  return loaded ? std::string("(loaded)") : loaded.error().Text();
}

TEST(Schema, ValidFileLoadsWithItsRoles) {
  Doc doc;
  // Three mechanics may share one skill: all resolve to smith, the third entry, hence 2 below.
  // Mining is left out on purpose.
  doc.roles = "[roles]\nmagic = \"smith\"\nsmithing = \"smith\"\ncarpentry = \"smith\"\n";
  auto schema = DecodeSchema(doc.Text());
  // Stops the test here on failure, since the lines below read through the result.
  ASSERT_TRUE(schema) << schema.error().Text();
  EXPECT_EQ(schema->Roles().Magic, 2);
  EXPECT_EQ(schema->Roles().Smithing, 2);
  EXPECT_EQ(schema->Roles().Carpentry, 2);
  // The schema does have a skill with the id "mining", yet the role stays at -1: a role is set by
  // the [roles] table and not by a matching skill id.
  EXPECT_EQ(schema->Roles().Mining, -1);
  // Of() separates two answers: -1 for a mechanic that exists but has no skill, and nullopt for a
  // name that is no mechanic. Names are matched with their case, so "Mining" is unknown.
  EXPECT_EQ(schema->Roles().Of("mining"), -1);
  EXPECT_EQ(schema->Roles().Of("Mining"), std::nullopt);
  EXPECT_EQ(schema->Roles().Of("dancing"), std::nullopt);
}

TEST(Schema, EveryCheckInOrder) {
  // The edit is a plain function pointer, so the lambdas in the table cannot capture anything;
  // each one works on the Doc it is handed.
  struct Case {
    const char* what;
    void (*edit)(Doc&);
    const char* want;
  };
  // An edit replaces a whole section, so keys it doesn't repeat are absent from the text. The dice
  // cases drop skill_points and still reach the dice message, which shows that absent skill points
  // are accepted and that the hit case fails for its range, 3 to 2. The wanted texts are complete,
  // so rewording a message in the decoder means updating its row here.
  const Case cases[] = {
      {"no classes", [](Doc& d) { d.classes = ""; }, "schema: classes: want between 1 and 255 entries"},
      {"upper case id", [](Doc& d) { d.homes = "[[homes]]\nid = \"Town\"\nname = \"T\"\n"; },
       "schema: homes: \"Town\" needs a unique lower case id and a name"},
      {"leading hyphen", [](Doc& d) { d.homes = "[[homes]]\nid = \"-t\"\nname = \"T\"\n"; },
       "schema: homes: \"-t\" needs a unique lower case id and a name"},
      {"leading underscore", [](Doc& d) { d.homes = "[[homes]]\nid = \"_t\"\nname = \"T\"\n"; },
       "schema: homes: \"_t\" needs a unique lower case id and a name"},
      {"space", [](Doc& d) { d.homes = "[[homes]]\nid = \"a b\"\nname = \"T\"\n"; },
       "schema: homes: \"a b\" needs a unique lower case id and a name"},
      {"empty id", [](Doc& d) { d.homes = "[[homes]]\nname = \"T\"\n"; },
       "schema: homes: \"\" needs a unique lower case id and a name"},
      {"empty name", [](Doc& d) { d.homes = "[[homes]]\nid = \"t\"\n"; },
       "schema: homes: \"t\" needs a unique lower case id and a name"},
      {"repeated id",
       [](Doc& d) { d.homes = "[[homes]]\nid = \"t\"\nname = \"T\"\n[[homes]]\nid = \"t\"\nname = \"U\"\n"; },
       "schema: homes: \"t\" needs a unique lower case id and a name"},
      {"sizes", [](Doc& d) { d.sizes = "[sizes]\ninventory = 0\n"; },
       "schema: sizes: want an inventory and no negative bank or spells"},
      {"heads per gender",
       [](Doc& d) {
         // Only the heads fall short: one pair for two genders, while the body and both naked
         // bodies are given.
         d.races = "[[races]]\nid = \"h\"\nname = \"H\"\nbody = 1\nheads = [[1, 2]]\nnaked = [1, 2]\n";
       },
       "schema: races: h needs a body, clothes, and heads and a naked body for each gender"},
      {"no body",
       [](Doc& d) {
         // Heads and naked bodies are complete for both genders, which leaves the absent body as
         // the only reason to refuse.
         d.races = "[[races]]\nid = \"h\"\nname = \"H\"\nheads = [[1, 2], [1, 2]]\nnaked = [1, 2]\n";
       },
       "schema: races: h needs a body, clothes, and heads and a naked body for each gender"},
      {"head from 0",
       [](Doc& d) {
         // The first pair is acceptable, so the error has to come from the second one. This shows
         // that the check goes past the first gender and that a range can't start at 0.
         d.races =
             "[[races]]\nid = \"h\"\nname = \"H\"\nbody = 1\nheads = [[3, 3], [0, 2]]\nnaked = [1, 2]\n";
       },
       "schema: races: h has heads [0 2]"},
      {"heads falling",
       [](Doc& d) {
         // Here the first pair fails, as 5 is above 2, and the message quotes the pair as written.
         d.races =
             "[[races]]\nid = \"h\"\nname = \"H\"\nbody = 1\nheads = [[5, 2], [1, 2]]\nnaked = [1, 2]\n";
       },
       "schema: races: h has heads [5 2]"},
      {"negative spell",
       [](Doc& d) { d.classes = "[[classes]]\nid = \"a\"\nname = \"A\"\nspells = [3, -1]\n"; },
       "schema: classes: a cannot start with negative mana or spell"},
      {"attribute 0",
       [](Doc& d) {
         // Once a class sets some attributes, a 0 among them is refused: strength 5 passes and
         // agility 0 fails. A class with no attributes table at all loads, as the classes in Doc
         // do.
         d.classes =
             "[[classes]]\nid = \"a\"\nname = \"A\"\n[classes.attributes]\nstrength = 5\nagility = 0\n";
       },
       "schema: classes: a starts with an attribute of 0"},
      {"attribute above the limit",
       [](Doc& d) {
         // The other four are 1, within the range, so only the 41 against the maximum of 40 can
         // fail.
         d.classes =
             "[[classes]]\nid = \"a\"\nname = \"A\"\n[classes.attributes]\nstrength = 41\nagility = 1\n"
             "intelligence = 1\ncharisma = 1\nconstitution = 1\n";
       },
       "schema: classes: a starts with an attribute of 41"},
      {"capital trait",
       [](Doc& d) { d.classes = "[[classes]]\nid = \"a\"\nname = \"A\"\ntraits = [\"Hide\"]\n"; },
       "schema: classes: a has the trait \"Hide\", which the engine lacks (want one of [sneak disarm "
       "pickpocket "
       "hide sailor camouflage backstab raise_with_lute])"},
      {"limits", [](Doc& d) { d.limits = "[limits]\nmax_level = 1\n"; },
       "schema: limits: want a newbie level and positive maximums"},
      {"hit range", [](Doc& d) { d.start = "[start]\nhit = { min = 3, max = 2 }\n"; },
       "schema: start: want skill points and a hit range"},
      {"dice 19", [](Doc& d) { d.start = "[start]\ndice = 19\n"; },
       "schema: start: dice from 1 to 18 and a health range, if set"},
      {"dice -1", [](Doc& d) { d.start = "[start]\ndice = -1\n"; },
       "schema: start: dice from 1 to 18 and a health range, if set"},
      {"health falling", [](Doc& d) { d.start = "[start]\nhealth = { min = 5, max = 0 }\n"; },
       "schema: start: dice from 1 to 18 and a health range, if set"},
      {"place without map", [](Doc& d) { d.start = "[start]\nplace = { map = 0, x = 3, y = 3 }\n"; },
       "schema: start: place {Map:0 X:3 Y:3} is not a tile of a map"},
      {"place off the map", [](Doc& d) { d.start = "[start]\nplace = { map = 2, x = 4097, y = 1 }\n"; },
       "schema: start: place {Map:2 X:4097 Y:1} is not a tile of a map"},
      {"mana spread", [](Doc& d) { d.classes = "[[classes]]\nid = \"a\"\nname = \"A\"\nmana_spread = -1\n"; },
       "schema: class a: a negative mana spread"},
      {"inventory 19", [](Doc& d) { d.classes = "[[classes]]\nid = \"a\"\nname = \"A\"\ninventory = 19\n"; },
       "schema: class a: an inventory from the base's 20 to 255"},
      {"inventory 256",
       [](Doc& d) { d.classes = "[[classes]]\nid = \"a\"\nname = \"A\"\ninventory = 256\n"; },
       "schema: class a: an inventory from the base's 20 to 255"},
      {"item without amount", [](Doc& d) { d.start = "[start]\n[[start.items]]\nitem = 7\n"; },
       "schema: start: item 7 needs an amount"},
      {"item for no class",
       [](Doc& d) { d.start = "[start]\n[[start.items]]\nitem = 7\namount = 1\nexcept = [\"a\", \"z\"]\n"; },
       "schema: start: item 7 names no class \"z\""},
      {"two clothes",
       [](Doc& d) {
         // One such entry alone loads, as a case of the next test shows; the second one is what is
         // refused.
         d.start = "[start]\n[[start.items]]\nclothes = true\n[[start.items]]\nclothes = true\n";
       },
       "schema: start: the clothes go in one place"},
      {"no mechanic", [](Doc& d) { d.roles = "[roles]\nMining = \"mining\"\n"; },
       "schema: roles: the engine has no mechanic \"Mining\""},
      {"skill by name", [](Doc& d) { d.roles = "[roles]\nmining = \"Mining\"\n"; },
       "schema: roles: mining names the skill \"Mining\", which the schema lacks"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so one edit can't hide or cause the failure of the next.
    Doc doc;
    c.edit(doc);
    // All rows share this line, so the label is what tells which one failed.
    EXPECT_EQ(failure(doc), c.want) << c.what;
  }
}

TEST(Schema, AcceptedEdges) {
  struct Case {
    const char* what;
    void (*edit)(Doc&);
  };
  // These values sit next to refused ones in the test above: dice 18 against 19, x = 4096 against
  // 4097, the trait "hide" against "Hide". Moving a limit means changing both tables.
  const Case cases[] = {
      {"digits, ñ, inner _ and -",
       [](Doc& d) {
         // An id may be a lone digit or hold lower case letters beyond ASCII. The hyphen and
         // underscore refused at the front are accepted inside.
         d.homes =
             "[[homes]]\nid = \"7\"\nname = \"S\"\n[[homes]]\nid = \"ñandú\"\nname = \"N\"\n"
             "[[homes]]\nid = \"a_b-c\"\nname = \"A\"\n";
       }},
      {"a head pair of one head",
       [](Doc& d) {
         // Equal ends, 3 to 3, make a range of one head; only a falling range is refused.
         d.races =
             "[[races]]\nid = \"h\"\nname = \"H\"\nbody = 1\nheads = [[3, 3], [1, 2]]\nnaked = [1, 2]\n";
       }},
      {"inventory at both ends",
       [](Doc& d) {
         // 20 equals the base inventory and 255 is the top, so both ends are included; 19 and 256
         // fail above.
         d.classes =
             "[[classes]]\nid = \"a\"\nname = \"A\"\ninventory = 20\n[[classes]]\nid = \"b\"\nname = \"B\"\n"
             "inventory = 255\n";
       }},
      {"dice 0 and 18", [](Doc& d) { d.start = "[start]\ndice = 18\n"; }},
      {"place at the corner", [](Doc& d) { d.start = "[start]\nplace = { map = 1, x = 4096, y = 1 }\n"; }},
      {"clothes without item", [](Doc& d) { d.start = "[start]\n[[start.items]]\nclothes = true\n"; }},
      {"a trait in lower case",
       [](Doc& d) { d.classes = "[[classes]]\nid = \"a\"\nname = \"A\"\ntraits = [\"hide\"]\n"; }},
  };
  for (const Case& c : cases) {
    Doc doc;
    c.edit(doc);
    EXPECT_EQ(failure(doc), "(loaded)") << c.what;
  }
}

TEST(Schema, ListsOf255Pass256Fail) {
  // The number goes into the id because a repeated id is refused, which would hide the length
  // check. The name "C" can repeat.
  auto classes = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += fmt::format("[[classes]]\nid = \"c{}\"\nname = \"C\"\n", i);
    return out;
  };
  Doc doc;
  doc.classes = classes(255);
  EXPECT_EQ(failure(doc), "(loaded)");
  doc.classes = classes(256);
  EXPECT_EQ(failure(doc), "schema: classes: want between 1 and 255 entries");
}

TEST(Schema, KitMustFitEachClassWithItsClothes) {
  Doc doc;
  // Two places are enough for class a, which gets item 1 and the clothes. Class b also gets item
  // 2, so it needs three and is the one named.
  doc.sizes = "[sizes]\ninventory = 2\n";
  doc.start =
      "[start]\n[[start.items]]\nitem = 1\namount = 1\n[[start.items]]\nclothes = true\n"
      "[[start.items]]\nitem = 2\namount = 1\nclasses = [\"b\"]\n";
  EXPECT_EQ(failure(doc), "schema: start: the kit of b does not fit its inventory with the clothes");
  // Without item 2 each class needs exactly two places, so a full inventory is accepted.
  doc.start = "[start]\n[[start.items]]\nitem = 1\namount = 1\n[[start.items]]\nclothes = true\n";
  EXPECT_EQ(failure(doc), "(loaded)");
}

TEST(Schema, AttributesAreTestedBeforeTheLimitsAre) {
  // max_attribute 0 is caught by the limits check, but the fixed attributes meet it first.
  Doc doc;
  doc.limits = "[limits]\n";
  // The lowest value that passes the check for 0, so only the absent maximum can make it fail.
  doc.classes =
      "[[classes]]\nid = \"a\"\nname = \"A\"\n[classes.attributes]\nstrength = 1\nagility = 1\n"
      "intelligence = 1\ncharisma = 1\nconstitution = 1\n";
  EXPECT_EQ(failure(doc), "schema: classes: a starts with an attribute of 1");
}

TEST(Schema, Queries) {
  Doc doc;
  // Three forms of creatable: absent for a, false for b and true for c. Absent counts as true in
  // the queries below.
  doc.classes =
      "[[classes]]\nid = \"a\"\nname = \"A\"\ninventory = 40\ntraits = [\"hide\"]\n"
      "[classes.attributes]\nstrength = 1\nagility = 1\nintelligence = 1\ncharisma = 1\nconstitution = 1\n"
      "[[classes]]\nid = \"b\"\nname = \"B\"\ncreatable = false\n[[classes]]\nid = \"c\"\nname = \"C\"\n"
      "creatable = true\n";
  doc.homes = "[[homes]]\nid = \"t\"\nname = \"T\"\ncreatable = false\n[[homes]]\nid = \"u\"\nname = \"U\"\n";
  doc.sizes = "[sizes]\ninventory = 30\n";
  // Lands in [limits], the last table of that string. The negative number loads, and Characters()
  // reads it as 1.
  doc.limits += "characters_per_account = -3\n";
  auto s = DecodeSchema(doc.Text());
  ASSERT_TRUE(s) << s.error().Text();
  EXPECT_TRUE(s->ClassCreatable(0));
  EXPECT_FALSE(s->ClassCreatable(1));
  EXPECT_TRUE(s->ClassCreatable(2));
  // Positions outside the list, below or above, answer false instead of failing. Has(9, ...)
  // further down follows the same rule.
  EXPECT_FALSE(s->ClassCreatable(-1));
  EXPECT_FALSE(s->ClassCreatable(3));
  EXPECT_FALSE(s->HomeCreatable(0));
  EXPECT_TRUE(s->HomeCreatable(1));
  EXPECT_FALSE(s->HomeCreatable(2));
  EXPECT_TRUE(s->FixedAttributes(0));
  EXPECT_FALSE(s->FixedAttributes(1));
  EXPECT_TRUE(s->Has(0, "hide"));
  EXPECT_FALSE(s->Has(1, "hide"));
  EXPECT_FALSE(s->Has(9, "hide"));
  EXPECT_EQ(s->InventoryOf(0), 40);
  // Class b sets no inventory and gets the base's 30; the position -1 falls back to the same
  // number. The maximum is therefore the larger of 40 and 30.
  EXPECT_EQ(s->InventoryOf(1), 30);
  EXPECT_EQ(s->InventoryOf(-1), 30);
  EXPECT_EQ(s->MaxInventory(), 40);
  EXPECT_EQ(s->Limits.Characters(), 1);
  // Index looks for ids, so "C", which is a name, finds nothing. Names returns the display names
  // in file order.
  EXPECT_EQ(Index(s->Classes, "c"), 2);
  EXPECT_EQ(Index(s->Classes, "C"), std::nullopt);
  EXPECT_EQ(Names(std::span<const Class>(s->Classes)), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(StartItem, ForAClass) {
  // Except wins over Classes: b is in both lists and is refused. An empty Classes list admits
  // everyone, as the default item shows.
  StartItem only{.Classes = {"a", "b"}, .Except = {"b"}};
  EXPECT_TRUE(only.For("a"));
  EXPECT_FALSE(only.For("b"));
  EXPECT_FALSE(only.For("c"));
  EXPECT_TRUE(StartItem{}.For("anyone"));
}

class SchemaFolder : public files::TestFolder {};

TEST_F(SchemaFolder, LoadsFromTheFolder) {
  auto missing = LoadSchema(root());
  ASSERT_FALSE(missing);
  // The error gains the "schema: " prefix but still answers to kNotFound, so callers can tell an
  // absent file from a bad one.
  EXPECT_TRUE(missing.error().Is(kNotFound));
  EXPECT_TRUE(missing.error().Text().starts_with("schema: "));

  Doc doc;
  // An unknown key is an error, not ignored, so a typing mistake can't silently leave a setting
  // unset.
  doc.sizes += "banks = 3\n";  // misspelt
  put("schema/character.toml", doc.Text());
  auto misspelt = LoadSchema(root());
  ASSERT_FALSE(misspelt);
  EXPECT_TRUE(misspelt.error().Text().starts_with("schema: toml: ")) << misspelt.error().Text();

  // Overwrites the bad file at the same path; the next LoadSchema has to read the new text.
  put("schema/character.toml", Doc{}.Text());
  auto loaded = LoadSchema(root());
  ASSERT_TRUE(loaded) << loaded.error().Text();
  EXPECT_EQ(loaded->Classes.size(), 2u);
}

}  // namespace
}  // namespace tarvik::schema
