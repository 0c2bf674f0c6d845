/*
 * Pins the rules of the key bindings by feeding small TOML texts through ParseKeys, Check and
 * LoadKeys and comparing the exact error texts. An empty message stands for success, so one table
 * holds texts that pass and texts that fail.
 */
#include "model/uilayout/keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/files/scratch.h"
#include "model/uilayout/layout.h"

namespace tarvik::uilayout {
namespace {

// ParseKeys has checked the keys once already, without a key test; the second Check matters only
// when test is set, and then adds the key names.
std::string Message(std::string_view text, const KeyTest& test = {}) {
  auto keys = ParseKeys(text);
  if (!keys) return keys.error().Text();
  auto checked = keys->Check(test);
  return checked ? "" : checked.error().Text();
}

TEST(Keys, BuiltinKeyboard) {
  const Keys keys = BuiltinKeys();
  EXPECT_EQ(keys.FullscreenKeys(), (std::vector<std::string>{"F11"}));
  EXPECT_FALSE(keys.LatestWalkKey());
  EXPECT_EQ(keys.Actions.at("options"), (std::vector<std::string>{"F1", "F5"}));
  EXPECT_EQ(keys.Lines.at("seg"), (std::vector<std::string>{"NumpadMultiply", "Shift+Digit8"}));
  EXPECT_EQ(keys.Actions.count("world_map"), 0u);
  // Of the 19 known actions only world_map has no key, which leaves 18.
  EXPECT_EQ(keys.Actions.size(), 18u);
  EXPECT_TRUE(keys.Check(IsKeyName));
  const auto bindings = keys.Bindings();
  EXPECT_EQ(bindings.back(), (Binding{"fullscreen", {"F11", false}}));
  EXPECT_NE(std::find(bindings.begin(), bindings.end(), Binding{"line:seg", {"Digit8", true}}),
            bindings.end());
  // No such folder is expected, so this takes the path of a missing file.
  auto loaded = LoadKeys(std::filesystem::temp_directory_path() / "uilayout-keys-none");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, keys);
}

TEST(Keys, KeyNames) {
  const auto names = KeyNames();
  // 26 letters, 10 digits, 24 function keys, 10 numpad digits and 52 named keys.
  EXPECT_EQ(names.size(), 122u);
  for (const std::string& name : names) EXPECT_TRUE(IsKeyName(name)) << name;
  // F0 and F25 lie just outside the range, F01 has a leading zero, and Shift+A is a chord rather
  // than a key name.
  for (const char* bad : {"a", "F0", "F25", "F01", "Digit10", "Numpad", "arrowUp", "Shift+A", "AB", ""})
    EXPECT_FALSE(IsKeyName(bad)) << bad;
}

TEST(Keys, Checks) {
  // The L bindings beside walk_north show how far the walking exemption goes: lines.up takes L,
  // and then lines.zz meets lines.up. Digit88 fails only in the row that brings the key test.
  const struct {
    std::string Text;
    bool WithTest;
    std::string Want;
  } cases[] = {
      {"walk = \"Latest\"", false, "walk \"Latest\": want \"ordered\" or \"latest\""},
      {"walk = \"\"", false, ""},
      {"[actions]\nattack = [\"C\"]\ncombat_mode = [\"C\"]", false, "combat_mode: C is attack already"},
      {"[actions]\nwalk_north = [\"ArrowUp\"]\n[lines]\nup = [\"ArrowUp\"]", false, ""},
      {"[actions]\nwalk_north = [\"L\"]\n[lines]\nup = [\"L\"]\nzz = [\"L\"]", false,
       "lines.zz: L is lines.up already"},
      {"[actions]\nmusic = [\"F11\"]", false, "fullscreen: F11 is music already"},
      {"fullscreen = []\n[actions]\nmusic = [\"F11\"]", false, ""},
      {"[actions]\nmusic = [\"Shift+Digit8\"]\nsound = [\"Digit8\"]", false, ""},
      {"[actions]\nmusic = [\"Shift+Digit88\"]", false, ""},
      {"[actions]\nmusic = [\"Shift+Digit88\"]", true, "music: no key is called \"Digit88\""},
      {"[actions]\njump = [\"J\"]", false,
       "actions.jump: want one of [walk_north walk_east walk_south walk_west attack combat_mode clan_chat "
       "skills "
       "pick_up fps auto_cast use equip drop music sound names options world_map]"},
      {"[lines]\n\"/anything at all\" = [\"J\"]", false, ""},
      {"[sheets]\nhelp = [\"H\"]\n[lines]\nx = [\"H\"]", false, "sheets.help: H is lines.x already"},
      {"[actions]\nmusic = \"M\"", false, "toml"},
      {"speed = 3", false, "toml"},
  };
  for (const auto& c : cases) {
    const std::string got = Message(c.Text, c.WithTest ? KeyTest(IsKeyName) : KeyTest());
    if (c.Want == "toml") {
      EXPECT_TRUE(got.starts_with("toml: ")) << got;
    } else {
      EXPECT_EQ(got, c.Want) << c.Text;
    }
  }
}

TEST(Keys, LoadPrefixesTheFileName) {
  const files::ScratchFolder scratch("uilayout-keys");
  const files::Path& root = scratch.Root();
  std::filesystem::create_directories(root / "ui");
  // The stream is a temporary, closed at the end of the statement, so the text is written out
  // before LoadKeys reads it.
  std::ofstream(root / "ui" / "keys.toml") << "walk = \"run\"\n";
  auto keys = LoadKeys(root);
  ASSERT_FALSE(keys);
  EXPECT_EQ(keys.error().Text(), "ui/keys.toml: walk \"run\": want \"ordered\" or \"latest\"");
}

TEST(Keys, FullscreenAndWalk) {
  // An empty list is not an absent one: it leaves no full screen key instead of F11.
  auto none = ParseKeys("fullscreen = []\nwalk = \"latest\"");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->FullscreenKeys().empty());
  EXPECT_TRUE(none->LatestWalkKey());
}

TEST(Keys, SheetsMustExistInTheLayout) {
  auto keys = ParseKeys("[sheets]\nayuda = [\"H\"]\nclan = [\"J\"]");
  ASSERT_TRUE(keys);
  Layout layout = BuiltinLayout();
  // Neither sheet exists, but ayuda sorts before clan and is the one reported.
  auto missing = keys->CheckSheets(layout);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Text(), "sheets.ayuda: the layout has no such sheet");
  layout.Sheets = {{.Name = "ayuda"}, {.Name = "clan"}};
  EXPECT_TRUE(keys->CheckSheets(layout));
}

}  // namespace
}  // namespace tarvik::uilayout
