// The grounds packs offer, how a ground paints tiles, and the water of the world shape.
#include "creator/localgame/firstmap.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::localgame {
namespace {

// Fills in nothing but the offers, the one part of a pack that Grounds looks at.
packs::Pack offering(std::vector<packs::Suelo> grounds) {
  packs::Pack pack;
  pack.Manifest.Suelos = std::move(grounds);
  return pack;
}

// Joins category and group, as the group tells which pack's offer was kept.
std::vector<std::string> categories(const std::vector<packs::Suelo>& offers) {
  std::vector<std::string> out;
  for (const packs::Suelo& s : offers) out.push_back(s.Categoria + ":" + s.Grupo);
  return out;
}

TEST(Grounds, FirstOfEachCategoryInTheGroundOrderUnknownFirst) {
  const std::vector<packs::Pack> packs{
      offering({{"nieve", "nieve-a", "Nieve"}, {"pasto", "pasto-a", "Pasto"}}),
      offering({{"pasto", "pasto-b", "Pasto"}, {"lava", "lava-b", "Lava"}, {"arena", "arena-b", "Arena"}})};
  // "lava" is not in kGroundOrder and comes first; "pasto" is offered twice and the first pack's
  // group stays.
  EXPECT_EQ(categories(Grounds(packs)),
            (std::vector<std::string>{"lava:lava-b", "pasto:pasto-a", "arena:arena-b", "nieve:nieve-a"}));
  std::vector<packs::Info> infos(2);
  infos[0].Manifest = packs[0].Manifest;
  infos[1].Manifest = packs[1].Manifest;
  // The same manifests through the other overload must give the same list.
  EXPECT_EQ(categories(Grounds(infos)), categories(Grounds(packs)));
}

// Rules with a single ground, so an offer whose group differs from it cannot be found.
terreno::Rules rulesWith(terreno::Ground ground) {
  terreno::Rules rules;
  rules.Grounds = std::vector<terreno::Ground>{std::move(ground)};
  return rules;
}

TEST(Grounds, ASheetTilesTheMapAndPhasesFollowParity) {
  const std::vector<packs::Pack> packs{offering({{"pasto", "g", "Pasto"}})};
  terreno::Ground sheet{.Group = "g", .Sheet = std::vector<std::vector<int64_t>>{{1, 2}, {3, 4}}};
  auto fill = GroundOf(packs, "", rulesWith(sheet));
  ASSERT_TRUE(fill) << fill.error().Text();
  // The 2 by 2 sheet repeats in both directions: (50, 49) falls on column 49 mod 2 = 1 and row 48
  // mod 2 = 0, which holds 2.
  const struct {
    int64_t x, y, graphic;
  } checker[] = {{1, 1, 1}, {2, 1, 2}, {1, 2, 3}, {2, 2, 4}, {3, 3, 1}, {50, 49, 2}};
  for (const auto& c : checker) EXPECT_EQ(GroundAt(*fill, c.x, c.y), c.graphic) << c.x << "," << c.y;

  // Offsets below zero still land inside the sheet: -3 is one before the start, modulo 2.
  sheet.X = -3;
  sheet.Y = -1;
  fill = GroundOf(packs, "pasto", rulesWith(sheet));
  ASSERT_TRUE(fill);
  // Column 1 - 3 - 1 = -3 wraps to 1 and row 1 - 1 - 1 = -1 wraps to 1, the corner that holds 4.
  EXPECT_EQ(GroundAt(*fill, 1, 1), 4);
  EXPECT_EQ(GroundAt(*fill, 2, 2), 1);

  // No sheet is given, so the phases paint. Each has one graphic, which leaves the choice within a
  // phase no effect and shows the phase number alone.
  terreno::Ground phased{
      .Group = "g", .Period = 2, .Phases = std::vector<std::vector<int64_t>>{{10}, {11}, {12}, {13}}};
  fill = GroundOf(packs, "", rulesWith(phased));
  ASSERT_TRUE(fill);
  // phase = 2 * (y mod 2) + x mod 2
  EXPECT_EQ(GroundAt(*fill, 2, 2), 10);
  // y is even and x is odd: 2 * 0 + 1 = 1, the second phase.
  EXPECT_EQ(GroundAt(*fill, 1, 2), 11);
  EXPECT_EQ(GroundAt(*fill, 2, 1), 12);
  EXPECT_EQ(GroundAt(*fill, 1, 1), 13);
}

TEST(Grounds, RefusesWhatCannotPaintTheMap) {
  // Two categories are offered, with groups g and h, while the rules in each case below know only
  // g.
  const std::vector<packs::Pack> packs{offering({{"pasto", "g", "Pasto"}, {"arena", "h", "Arena"}})};
  using Rows = std::vector<std::vector<int64_t>>;
  // The cases go in the order GroundOf checks: no offers, a category nobody offers, a group the
  // rules lack, then textures with a short row, an empty phase, nothing at all, or a graphic below
  // zero.
  const struct {
    std::vector<packs::Pack> packs;
    std::string category;
    terreno::Ground ground;
    std::string error;
  } cases[] = {
      {{},
       "",
       {.Group = "g", .Sheet = Rows{{1}}},
       "ningún pack elegido trae un suelo para el primer mapa (pasto, arena, nieve)"},
      {packs,
       "nieve",
       {.Group = "g", .Sheet = Rows{{1}}},
       "los packs elegidos no traen nieve (traen pasto, arena)"},
      {packs, "arena", {.Group = "g", .Sheet = Rows{{1}}}, "el suelo h no quedó en las reglas del juego"},
      {packs,
       "",
       {.Group = "g", .Sheet = Rows{{1, 2}, {3}}},
       "el suelo g no trae con qué pintar todo el mapa"},
      {packs, "", {.Group = "g", .Phases = Rows{{1}, {}}}, "el suelo g no trae con qué pintar todo el mapa"},
      {packs, "", {.Group = "g"}, "el suelo g no trae con qué pintar todo el mapa"},
      {packs, "", {.Group = "g", .Sheet = Rows{{-1}}}, "el suelo g no trae con qué pintar todo el mapa"},
  };
  for (const auto& c : cases) {
    auto fill = GroundOf(c.packs, c.category, rulesWith(c.ground));
    ASSERT_FALSE(fill) << c.error;
    EXPECT_EQ(fill.error().Text(), c.error);
  }
}

// Uses root() itself as the base, with the shape at the path WriteShape expects under it.
class Shape : public files::TestFolder {
 protected:
  files::Path file() { return root() / "shared" / "world.toml"; }
  std::string text() { return files::Read(file()).value_or("<none>"); }
};

TEST_F(Shape, WaterEntriesFollowTheRangesAndTablesAddedLaterStay) {
  ASSERT_TRUE(files::MakeFolders(root() / "shared"));
  // The comment and the [view] table are there to show that text around the water survives.
  ASSERT_TRUE(files::WriteInPlace(file(), "# forma\n[view]\nwidth = 17\n\n[water]\nfirst = 1\nlast = 2\n"));
  const std::vector<terreno::Span> one{{5, 9}}, three{{5, 9}, {20, 24}, {30, 30}};
  const auto count = [](std::string_view hay, std::string_view needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
  };

  // One range fits in [water] alone, so only the two numbers change and no separator is added.
  ASSERT_TRUE(WriteShape(root(), one));
  EXPECT_EQ(text(), "# forma\n[view]\nwidth = 17\n\n[water]\nfirst = 5\nlast = 9\n");

  ASSERT_TRUE(WriteShape(root(), three));
  // Run twice on purpose: the exact text below holds only if the second run replaces the entries
  // of the first.
  ASSERT_TRUE(WriteShape(root(), three));
  EXPECT_EQ(text(), std::string("# forma\n[view]\nwidth = 17\n\n[water]\nfirst = 5\nlast = 9\n") +
                        std::string(kWaterSeparator) +
                        "[[more_water]]\nfirst = 20\nlast = 24\n[[more_water]]\nfirst = 30\nlast = 30\n");

  // The editor adds a table at the end, after the packs' water; it outlives the next update.
  ASSERT_TRUE(files::WriteInPlace(file(), text() + "\n[rain]\nodds = 3\n"));
  // [rain] lies after the separator at this point. It is kept while the water entries are dropped
  // and written again, so it ends up ahead of the separator.
  ASSERT_TRUE(WriteShape(root(), three));
  EXPECT_EQ(count(text(), kWaterSeparator), 1U);
  EXPECT_EQ(count(text(), "[[more_water]]"), 2U);
  EXPECT_NE(text().find("[rain]\nodds = 3\n"), std::string::npos);
  // The packs' water is last again, which is where the next run will look for it.
  EXPECT_TRUE(text().ends_with("[[more_water]]\nfirst = 30\nlast = 30\n")) << text();

  // Going back to one range must take away the separator as well as the entries.
  ASSERT_TRUE(WriteShape(root(), one));
  EXPECT_EQ(count(text(), "more_water"), 0U);
  EXPECT_EQ(count(text(), kWaterSeparator), 0U);
  EXPECT_NE(text().find("[rain]\nodds = 3\n"), std::string::npos);

  // With no ranges, [water] stays and is set to 0 and 0.
  ASSERT_TRUE(WriteShape(root(), {}));
  EXPECT_NE(text().find("[water]\nfirst = 0\nlast = 0\n"), std::string::npos);

  ASSERT_TRUE(files::Remove(file()));
  // A missing shape is an error here, because WriteShape reads the file before it gets to PutTOML,
  // which would let it pass.
  EXPECT_FALSE(WriteShape(root(), one));
}

// A cloned game's world shape may be a link out of its base: what lies there is neither read
// into the game nor changed.
TEST_F(Shape, ALinkOutOfTheBaseIsNotFollowed) {
  // Some systems do not let the test make links; it is skipped there.
  if (LinksRefused()) GTEST_SKIP() << *LinksRefused();
  const std::string secret = "[cuenta]\ntoken = \"abc\"\n";
  const files::Path outside = put("fuera.toml", secret);
  const files::Path base = root() / "base";
  ASSERT_TRUE(files::MakeFolders(base / "shared"));
  std::filesystem::create_symlink(outside, base / "shared" / "world.toml");
  // The confined read fails on the link, and that happens before the first write.
  EXPECT_FALSE(WriteShape(base, std::vector<terreno::Span>{{5, 9}}));
  // Still a link, so no regular file was written over it either.
  EXPECT_TRUE(std::filesystem::is_symlink(base / "shared" / "world.toml"));
  EXPECT_EQ(files::Read(outside).value_or("<none>"), secret);
}

TEST_F(Shape, SettingsGoToTheirTablesAndAMissingFileIsLeftAlone) {
  const files::Path faction = root() / "faction.toml";
  ASSERT_TRUE(files::WriteInPlace(faction, "# bandos\nposts = [1, 2]\n\n[names]\nlight = \"Luz\"\n"));
  // An empty table name means a key at the top of the file; [places] is not in the file yet and
  // has to be added.
  const TomlSetting settings[] = {{"", "posts", "[]"}, {"places", "jail_cell", "{ map = 1, x = 2, y = 3 }"}};
  ASSERT_TRUE(PutTOML(faction, settings));
  const std::string text = files::Read(faction).value();
  // The value is replaced where it stood, with the comment above it and the table below it
  // untouched.
  EXPECT_TRUE(text.starts_with("# bandos\nposts = []\n\n[names]\nlight = \"Luz\"\n")) << text;
  EXPECT_NE(text.find("jail_cell = { map = 1, x = 2, y = 3 }"), std::string::npos) << text;
  // A missing file counts as success and must not be created by the call.
  ASSERT_TRUE(PutTOML(root() / "nada.toml", settings));
  EXPECT_FALSE(files::Exists(root() / "nada.toml"));
  // The array is never closed, so parsing fails; the error must begin with the file name to tell
  // which file is broken.
  ASSERT_TRUE(files::WriteInPlace(faction, "posts = [\n"));
  auto broken = PutTOML(faction, settings);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().Text().starts_with("faction.toml: ")) << broken.error().Text();
}

}  // namespace
}  // namespace tarvik::localgame
