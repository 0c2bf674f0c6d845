/*
 * Checks the options window through its messages, keys and JSON record, and the slider arithmetic
 * on its own. Two fixtures build on SetTest: one gives the layout a dialog whose items cover the
 * different cases, the other keeps the classic list. The tests set preferences, layout, pointer or
 * screen, drive the window, then compare the preferences, the count of saves or the record.
 */
#include "ui/windows/options.h"

#include <gtest/gtest.h>

#include "ui/windows/test_set.h"

namespace tarvik::windows {
namespace {

using testing::At;
using testing::Rect;
using testing::Str;

TEST(Sliders, PartsSplitTheAreaIntoArrowsTrackAndThumb) {
  const SliderParts parts = SliderPartsOf({100, 0, 300, 17}, 0.5);
  EXPECT_EQ(parts.Back, (Rectangle{100, 0, 117, 17}));
  EXPECT_EQ(parts.Next, (Rectangle{283, 0, 300, 17}));
  EXPECT_EQ(parts.Track, (Rectangle{117, 0, 283, 17}));
  EXPECT_EQ(parts.Thumb, (Rectangle{192, 0, 209, 17}));  // 74.5 rounds up
}

TEST(Sliders, LevelsReadClampedQuietnessAndStoreWholePercents) {
  const struct {
    int64_t quiet;
    double level;
  } reads[] = {{30, 0.7}, {-5, 1}, {150, 0}};
  for (const auto& r : reads) {
    clientcore::Prefs prefs;
    prefs.QuietMusic = r.quiet;
    EXPECT_DOUBLE_EQ(LevelOf(prefs, "music_volume"), r.level) << r.quiet;
  }
  for (const auto& [level, quiet] : {std::pair{0.7, 30L}, {1.4, 0L}, {-3.0, 100L}, {0.255, 74L}, {0.994, 1L}})
    EXPECT_EQ(QuietnessOf(level), quiet) << level;
}

// The tests name items by their position in d.Items, both in presses and in item(i), so inserting
// one anywhere but at the end shifts the numbers they rely on.
class BaseOptions : public testing::SetTest {
 protected:
  BaseOptions() {
    uilayout::Dialog d{.Width = 300, .Height = 200};
    const auto item = [](std::string kind, std::string pref, std::string action, uilayout::Area area) {
      uilayout::DialogItem i;
      i.Kind = std::move(kind), i.Pref = std::move(pref), i.Action = std::move(action), i.Area = area;
      return i;
    };
    d.Items = {
        item("slider", "music_volume", "", {{100, 20, 300, 37}}),  // 0
        item("check", "tips", "", {{0, 40, 10, 50}}),              // 1
        item("check", "", "", {{0, 60, 10, 70}}),                  // 2
        item("combo", "music", "", {{0, 80, 10, 90}}),             // 3
        item("button", "", "sound_more", {{0, 100, 10, 110}}),     // 4
        item("button", "", "close", {{0, 120, 10, 130}}),          // 5
        item("button", "", "", {{0, 140, 10, 150}}),               // 6
        item("percent", "music_volume", "", {{0, 0, 1, 1}}),       // 7
        item("percent", "", "", {{0, 0, 1, 1}}),                   // 8
        item("check", "fullscreen", "", {{0, 0, 1, 1}}),           // 9
        item("button", "", "world_map", {{0, 0, 1, 1}}),           // 10
        item("slider", "sound_volume", "", {{0, 160, 30, 177}}),   // 11: a track of 0
    };
    d.Items[2].Checked = true;
    layout.Options = d;
  }
  json::Value item(size_t i) { return At(window("optionsBase"), "items").Items()[i]; }
  // The set reports true even for presses that change nothing, such as an index out of range.
  void press(const std::string& p) { EXPECT_TRUE(set().Press(p)) << p; }
  // The slider's track lies from 250 + 117 to 250 + 283 with the dialog centred on 800 x 600.
  void dragTo(int64_t x, bool held = true) {
    pointer = {.Cursor = {static_cast<int>(x), 230}, .Held = held};
    quiet();
    set().OptionsKeys();
  }
};

TEST_F(BaseOptions, SliderPressesStepTheLevelAndStopAtTheEnds) {
  prefs.QuietMusic = 30;
  set().OpenOptions();
  // Each step starts from the last one's result: quietness 30 is level 0.7, so "more" gives 0.9
  // (10), then 1.1 clamped to 1 (0); "less" gives 0.8 (20) and "back" 0.75 (25). The thumb only
  // starts a drag, and an unknown part does nothing.
  const struct {
    std::string part;
    int64_t quiet;
  } steps[] = {{"more", 10}, {"more", 0},   {"next", 0},   {"less", 20},
               {"back", 25}, {"thumb", 25}, {"wobble", 25}};
  for (const auto& s : steps) {
    press("options:slider:0:" + s.part);
    EXPECT_EQ(prefs.QuietMusic, s.quiet) << s.part;
  }
  EXPECT_EQ(prefs.QuietSound, 0);
}

TEST_F(BaseOptions, DraggingFollowsThePointerAndSavesOnlyWhenThePercentChanges) {
  set().OpenOptions();
  press("options:slider:0:thumb");
  // The track starts at 367 and half a thumb is 8, so x = 375 is level 0.
  dragTo(250 + 125);
  EXPECT_EQ(prefs.QuietMusic, 100);
  // 75 of the track's 149 pixels: 50.3%, stored as 50, so the level read back differs from the
  // pointer's on every frame; only the first frame saves.
  dragTo(250 + 117 + 8 + 75);
  EXPECT_EQ(prefs.QuietMusic, 50);
  const int before = saves;
  for (int i = 0; i < 5; ++i) dragTo(250 + 117 + 8 + 75);
  EXPECT_EQ(saves, before);
  dragTo(250 + 900);
  EXPECT_EQ(prefs.QuietMusic, 0);
  frame({gfx::Key::Escape});
  set().OptionsKeys();
  EXPECT_TRUE(set().OptionsOpen());  // Escape waits while a drag goes on
  dragTo(250 + 200, false);          // released: the drag ends without a change
  // Applying x = 450 would have stored 50, so the 0 shows that the release frame leaves the level
  // alone.
  EXPECT_EQ(prefs.QuietMusic, 0);
  frame({gfx::Key::F5});
  set().OptionsKeys();
  EXPECT_FALSE(set().OptionsOpen());
}

// Two arrows of 17 do not fit side by side in a width of 30, so the thumb has no travel and drag
// returns before it computes a level.
TEST_F(BaseOptions, ASliderWithoutRoomForItsThumbNeverChanges) {
  set().OpenOptions();
  press("options:slider:11:thumb");
  dragTo(0);
  dragTo(2000);
  EXPECT_EQ(saves, 0);
}

TEST_F(BaseOptions, ItemPressesActOnlyOnItemsThatTakeClicks) {
  set().OpenOptions();
  press("options:item:1");
  EXPECT_TRUE(prefs.HideTips);
  // In turn: a check without a preference, a combo, a button without an action, a percentage
  // without a preference, three bad indexes, and a message that only the classic list knows.
  for (const char* p : {"options:item:2", "options:item:3", "options:item:6", "options:item:8",
                        "options:item:99", "options:item:-1", "options:item:x", "options:close"})
    press(p);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(set().OptionsOpen());

  prefs.QuietSound = 5;  // level 0.95
  press("options:item:4");
  EXPECT_EQ(prefs.QuietSound, 0);
  press("options:item:5");
  EXPECT_FALSE(set().OptionsOpen());

  set().OpenOptions();
  press("options:item:10");
  EXPECT_FALSE(set().OptionsOpen());
  // The action closes the window and pressBase closes it again, yet the map toggles once.
  EXPECT_EQ(worldMapToggles, 1);
}

TEST_F(BaseOptions, TheRecordCarriesTheDialogCentredAndEachItemsState) {
  prefs.QuietMusic = 25;
  prefs.QuietSound = 40;
  prefs.Fullscreen = true;
  layout.Options->Background = "fondo.png";
  set().OpenOptions();
  const json::Value r = window("optionsBase");
  EXPECT_EQ(Rect(At(r, "form")), (std::vector<int64_t>{247, 197, 553, 403}));
  EXPECT_EQ(Rect(At(r, "origin")), (std::vector<int64_t>{250, 200}));
  EXPECT_TRUE(At(r, "pictured").AsBool());
  EXPECT_EQ(Str(r, "background"), "");  // it does not load
  EXPECT_EQ(Str(item(7), "percent"), "75%");
  // Without a preference the percentage falls back on the sounds' volume, 100 - 40.
  EXPECT_EQ(Str(item(8), "percent"), "60%");
  EXPECT_FALSE(At(item(8), "on").AsBool());
  EXPECT_TRUE(At(item(2), "ticked").AsBool());  // a check without pref: the layout's own tick
  EXPECT_TRUE(At(item(9), "ticked").AsBool());
  EXPECT_EQ(At(item(0), "level").Text(), "0.75");
  // "rect" is the layout's area moved by the origin (250, 200), while "Area" below stays as the
  // layout gives it.
  EXPECT_EQ(Rect(At(item(0), "rect")), (std::vector<int64_t>{350, 220, 550, 237}));
  EXPECT_EQ(Rect(At(item(0), "Area")), (std::vector<int64_t>{100, 20, 300, 37}));
  EXPECT_EQ(Str(item(0), "Kind"), "slider");

  loadable.insert("fondo.png");
  screen = {};  // not known yet: the layout's own screen
  EXPECT_EQ(Str(window("optionsBase"), "background"), "fondo.png");
  EXPECT_EQ(Rect(At(window("optionsBase"), "origin")),
            (std::vector<int64_t>{(layout.Screen.Width - 300) / 2, (layout.Screen.Height - 200) / 2}));
}

class ClassicOptions : public testing::SetTest {};

TEST_F(ClassicOptions, TogglesShowTheirStateAndFlipThroughTheChangeOfPreferences) {
  set().OpenOptions();
  prefs.MuteSound = true;
  json::Value r = window("options");
  std::vector<std::string> toggles;
  for (const json::Value& t : At(r, "toggles").Items()) toggles.push_back(t.Text());
  EXPECT_EQ(toggles, (std::vector<std::string>{"Música: sí", "Sonidos: no", "Pantalla completa: no",
                                               "Nombres: sí", "Consejos al entrar: sí"}));
  const auto& help = At(r, "help").Items();
  ASSERT_EQ(help.size(), 20u);
  EXPECT_EQ(help[1].Items()[1].Text(), "\\nombre texto: susurrar");
  // This row has no tab, so it stays one cell.
  EXPECT_EQ(help[13].Items().size(), 1u);

  set().Press("options:toggle:5");
  set().Press("options:toggle:-1");
  // The indexes just past either end of the five toggles are dropped without a save.
  EXPECT_EQ(saves, 0);
  set().Press("options:toggle:0");
  EXPECT_TRUE(prefs.MuteMusic);
  set().Press("options:close");
  EXPECT_FALSE(set().OptionsOpen());
  set().Press("options:toggle:3");
  EXPECT_FALSE(prefs.HideNames);  // the window is closed
}

// FlipOption needs no open window; index 5 is out of range, so three calls make two saves.
TEST_F(ClassicOptions, TheKeysFlipTheSameRowsWithTheWindowClosed) {
  set().FlipOption(0);
  set().FlipOption(3);
  set().FlipOption(5);
  EXPECT_TRUE(prefs.MuteMusic);
  EXPECT_TRUE(prefs.HideNames);
  EXPECT_EQ(saves, 2);
}

TEST_F(ClassicOptions, EscapeF5AndF1CloseIt) {
  for (const gfx::Key key : {gfx::Key::Escape, gfx::Key::F5, gfx::Key::F1}) {
    set().OpenOptions();
    frame({key});
    // OptionsKeys reports true even on the frame in which the key closes the window.
    EXPECT_TRUE(set().OptionsKeys());
    EXPECT_FALSE(set().OptionsOpen());
  }
}

}  // namespace
}  // namespace tarvik::windows
