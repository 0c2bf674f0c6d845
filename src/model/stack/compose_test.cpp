#include "model/stack/compose.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/confined.h"
#include "foundation/files/test_folder.h"
#include "support/bases.h"

namespace tarvik::stack {
namespace {

using testsupport::BaseBuilder;
using testsupport::MapFile;
using testsupport::ModBuilder;

class Compose : public files::TestFolder {
 protected:
  Compose() { BaseBuilder(root() / "base").Content().Build().value(); }
  ModBuilder mod(const std::string& id) { return ModBuilder(root() / id, id); }
  // Builds each mod's folder and opens them in the order given, which is also the order they are
  // laid in: the last one wins.
  Stack stack(const std::vector<ModBuilder>& mods) {
    std::vector<files::Path> dirs;
    for (const ModBuilder& m : mods) dirs.push_back(m.Build().value());
    auto opened = Open(base::Load(root() / "base").value(), dirs);
    EXPECT_TRUE(opened) << opened.error().Text();
    return *opened;
  }
  // Gives the word "composed" when nothing fails, so an unexpected success shows up as a plain
  // text mismatch.
  std::string sharedFailure(const std::vector<ModBuilder>& mods) {
    auto shared = ComposeShared(stack(mods));
    return shared ? "composed" : shared.error().Text();
  }
};

TEST_F(Compose, WithoutModsIsTheBase) {
  const Stack alone = stack({});
  const content::Shared shared = ComposeShared(alone).value();
  const content::Shared base = content::LoadShared(root() / "base").value().Content;
  EXPECT_EQ(shared.Animations.Graphics.size(), base.Animations.Graphics.size());
  EXPECT_EQ(shared.Maps.size(), 2u);
  const texts::Texts texts = ComposeTexts(alone, "es").value();
  EXPECT_EQ(texts.Tips, (std::vector<std::string>{"base tip"}));
}

// Mod one replaces map 1 and adds map 7 from a deeper folder, and mod two then replaces 7, whose
// width goes from 2 to 3. Map 2 stays the base's because 2.MAP does not match the suffix; reading
// its contents as a map would fail.
TEST_F(Compose, MapsAndGraphicsOfMods) {
  const Stack s = stack({mod("one")
                             .File("shared/maps/1.map", MapFile(5, 4))
                             .File("shared/maps/deep/7.map", MapFile(2, 2))
                             .File("shared/maps/notes.txt", "x")
                             .File("shared/maps/2.MAP", "not a map")
                             .File("data/graphics.delta.toml", "[[add]]\nid = 500\nfrom = 1\nx = 64\n"),
                         mod("two").File("shared/maps/7.map", MapFile(3, 3))});
  const content::Shared shared = ComposeShared(s).value();
  EXPECT_EQ(shared.Maps.at(1).Width(), 5);
  EXPECT_EQ(shared.Maps.at(2).Width(), 3);
  EXPECT_EQ(shared.Maps.at(7).Width(), 3);
  EXPECT_EQ(shared.Animations.Graphics.at(500).X, 64);
  // The entry sets only x, so this value comes from graphic 1, which it was copied from.
  EXPECT_EQ(shared.Animations.Graphics.at(500).W, 32);
}

TEST_F(Compose, ModFailuresNameTheMod) {
  // One past kMaxGraphic. The delta itself stores the record and the range check afterwards
  // refuses it, which is why the message has no add[0] label.
  EXPECT_EQ(sharedFailure({mod("big").File("data/graphics.delta.toml", "[[add]]\nid = 2147483648\n")}),
            "big@1.0.0: graphic 2147483648: graphics go up to 2147483647");
  EXPECT_EQ(sharedFailure({mod("dup").File("data/graphics.delta.toml", "[[add]]\nid = 1\n")}),
            "dup@1.0.0: graphics: add[0]: 1 exists already; set changes it");
  EXPECT_TRUE(sharedFailure({mod("bad").File("data/graphics.delta.toml", "nope = 1\n")})
                  .starts_with("bad@1.0.0: data/graphics.delta.toml: toml: "));
  // The message names the map by number and not by path, so these four bytes got through the
  // budget pass and were refused when the grid was read.
  EXPECT_TRUE(
      sharedFailure({mod("map").File("shared/maps/3.map", "SKRM")}).starts_with("map@1.0.0: map 3: "));
}

TEST_F(Compose, ModMapsCountWithTheBaseAgainstTheBudget) {
  // The base holds two maps of 3 x 2 tiles; a mod's map in place of one counts instead of it.
  constexpr uint64_t kTile = sizeof(grid::Tile);
  // The base's 12 tiles lose 6 and gain 16 when map 1 becomes 4 x 4, which makes 22. Two new 2 x 2
  // maps make 12 + 4 + 4 = 20, so with one byte too few 3.map still fits at 16 tiles and
  // deep/4.map, later in the walk, is the one named. An empty failure means the stack composes.
  const struct {
    std::vector<std::pair<std::string, int64_t>> maps;  // file, side of a square map
    uint64_t budget;
    std::string failure;
  } cases[] = {
      {{{"shared/maps/1.map", 4}}, 22 * kTile, ""},
      {{{"shared/maps/1.map", 4}},
       22 * kTile - 1,
       fmt::format(
           "m@1.0.0: shared/maps/1.map: the maps' tiles would take {} bytes, over the budget of {} bytes",
           22 * kTile, 22 * kTile - 1)},
      {{{"shared/maps/3.map", 2}, {"shared/maps/deep/4.map", 2}},
       20 * kTile - 1,
       fmt::format("m@1.0.0: shared/maps/deep/4.map: the maps' tiles would take {} bytes, over the budget of "
                   "{} bytes",
                   20 * kTile, 20 * kTile - 1)},
  };
  for (const auto& c : cases) {
    ModBuilder m = mod("m");
    for (const auto& [file, side] : c.maps) m.File(file, MapFile(side, side));
    auto shared = ComposeShared(stack({m}), {.MapTiles = c.budget});
    EXPECT_EQ(shared ? "" : shared.error().Text(), c.failure);
    // The cases share the folder m, so files left in it would count in the next case.
    std::filesystem::remove_all(root() / "m");
  }
}

TEST_F(Compose, MapLinksDoNotLeadOutOfTheMod) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  put("outside/9.map", MapFile(2, 2));
  ModBuilder linked = mod("link");
  linked.Build().value();
  std::filesystem::create_directories(root() / "link/shared/maps");
  std::filesystem::create_symlink(root() / "outside/9.map", root() / "link/shared/maps/9.map");
  // The mod is loaded before the link is made, as if it appeared after the scan.
  auto opened = Open(base::Load(root() / "base").value(), {root() / "link"});
  ASSERT_FALSE(opened);  // a scan refuses links outright
  Stack s = stack({});
  // Put into the stack by hand with an empty file listing, which goes around the scan in Open, so
  // that ComposeShared itself meets the link.
  s.Mods.push_back(Mod{root() / "link", ModManifest{.ID = "link", .Version = "1"}, {}});
  auto shared = ComposeShared(s);
  ASSERT_FALSE(shared);
  // The walk lists the link like a file; opening it beneath the mod is what fails, and the error's
  // kind survives the way up.
  EXPECT_TRUE(shared.error().Is(files::kOutside)) << shared.error().Text();
}

TEST_F(Compose, TextsMergePerKey) {
  const Stack s = stack({mod("one").File("text/es.toml",
                                         "wounds = []\n[notices.new]\ntone = \"info\"\ntext = \"new\"\n"
                                         "[notices.hit]\ntone = \"talk\"\n[body.arm]\nmine = \"arm\"\n"),
                         mod("two").File("text/es.toml", "tips = []\n[seen]\nnewbie = \"fresh\"\n")});
  const texts::Texts t = ComposeTexts(s, "es").value();
  EXPECT_EQ(t.Notices.at("new").Text, "new");
  EXPECT_EQ(t.Notices.at("hit").Tone, "talk");
  // The notice is replaced as a whole, and the mod's file gives it no text.
  EXPECT_EQ(t.Notices.at("hit").Text, "");
  // The mod's empty list leaves the base's wounds in place, while tips = [] below clears the tips.
  EXPECT_EQ(t.Wounds, (std::vector<std::string>{"scratch"}));
  EXPECT_EQ(t.Body.at("arm").Mine, "arm");
  EXPECT_EQ(t.Body.at("head").Mine, "your head");
  EXPECT_EQ(t.Standing.Newbie, "fresh");
  // Setting newbie alone replaces the whole group, so this text ends up empty.
  EXPECT_EQ(t.Standing.Citizen, "");
  EXPECT_EQ(t.Tips, std::vector<std::string>{});

  auto bad = ComposeTexts(stack({mod("bad").File("text/es.toml", "colour = 1\n")}), "es");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().Text().starts_with("bad@1.0.0: texts: toml: ")) << bad.error().Text();
}

// The file c has no suffix and is still listed: LayerFiles does not filter by kind, which is left
// to its callers.
TEST_F(Compose, LayerFilesWalksInNameOrder) {
  put("layer/shared/maps/b/1.map");
  put("layer/shared/maps/a.map");
  put("layer/shared/maps/c");
  EXPECT_EQ(LayerFiles(root() / "layer", "shared/maps"),
            (std::vector<std::string>{"shared/maps/a.map", "shared/maps/b/1.map", "shared/maps/c"}));
  EXPECT_TRUE(LayerFiles(root() / "layer", "missing").empty());
  // This path leads back to the layer that exists, so the empty result comes from refusing the
  // name and not from a missing folder.
  EXPECT_TRUE(LayerFiles(root() / "layer", "../layer").empty());
}

}  // namespace
}  // namespace tarvik::stack

namespace tarvik::stack {
namespace {

TEST_F(Compose, InterfaceAddsModWidgetsToTheBuiltInLayout) {
  const std::string text = "[[widgets]]\nname = \"hello\"\nkind = \"text\"\n";
  auto composed = ComposeInterface(stack({mod("one").File("ui/widgets.toml", text), mod("two")}));
  ASSERT_TRUE(composed) << composed.error().Text();
  const size_t builtin = uilayout::BuiltinLayout().Widgets.size();
  ASSERT_EQ(composed->Layout.Widgets.size(), builtin + 1);
  EXPECT_EQ(composed->Layout.Widgets.back().Name, "hello");

  auto image = ComposeInterface(
      stack({mod("three").File("ui/widgets.toml", text),
             mod("four").File("ui/widgets.toml", "[[widgets]]\nname = \"p\"\nkind = \"image\"\n")}));
  // Mod three's widget takes index builtin and mod four's image the next one. The check sees only
  // the joined list, so the message carries no mod name.
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().Text(),
            fmt::format("widgets[{}]: kind \"image\": want text or button", builtin + 1));

  auto strict = ComposeInterface(
      stack({mod("five").File("ui/widgets.toml", "[[widgets]]\nname = \"p\"\ncolour = 1\n")}));
  ASSERT_FALSE(strict);
  // An unknown key already fails while the mod's own file is parsed, so here the mod and the file
  // are named.
  EXPECT_TRUE(strict.error().Text().starts_with("five@1.0.0: ui/widgets.toml: ")) << strict.error().Text();
}

}  // namespace
}  // namespace tarvik::stack
