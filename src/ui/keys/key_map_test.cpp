/*
 * Exercises the key bindings end to end, from key file text to the names that fire. The fixture
 * feeds key changes to an input tracker, takes one tick of input and passes it to a KeyMap built
 * from the built-in layout and keys. The tracker keeps its state between calls, so a key stays
 * held until a later call lets it go, and each scan depends on the ones before it.
 */
#include "ui/keys/key_map.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvik::keys {
namespace {

using gfx::Key;

uilayout::Keys keysOf(std::string_view text) { return uilayout::ParseKeys(text).value(); }

// Feeds key changes tick by tick, as the window does.
class KeyMapTest : public ::testing::Test {
 protected:
  KeyMap map_ = KeyMap::Build(uilayout::BuiltinLayout(), uilayout::BuiltinKeys()).value();
  gfx::InputTracker tracker_;
  gfx::Input input_;
  int64_t tick_ = 0;

  // One tick with these keys going down and up, then a scan; the names that fired.
  std::set<std::string> scan(std::initializer_list<Key> down, std::initializer_list<Key> up = {},
                             std::vector<Key> taken = {}) {
    // The tick is taken first, so that the scan sees the new input under its new number.
    step(down, up);
    map_.Scan(tick_, input_, taken);
    return {map_.FiredNames().begin(), map_.FiredNames().end()};
  }
  // Called on its own, this advances the tick without scanning, which leaves a gap in the tick
  // numbers that Scan receives.
  void step(std::initializer_list<Key> down, std::initializer_list<Key> up = {}) {
    for (Key k : down) tracker_.KeyDown(k);
    for (Key k : up) tracker_.KeyUp(k);
    input_ = tracker_.Tick();
    ++tick_;
  }
};

TEST(KeyCodes, EveryNameTheKeyFilesAcceptIsAKeyOfItsOwn) {
  const std::vector<std::string> names = uilayout::KeyNames();
  EXPECT_EQ(names.size(), 122u);
  EXPECT_EQ(AllKeys().size(), names.size());
  std::set<size_t> physical;
  size_t single = 0;
  for (const std::string& name : names) {
    const std::optional<KeyCode> code = KeyCodeOf(name);
    ASSERT_TRUE(code.has_value()) << name;
    int keys = 0;
    code->ForEach([&](Key k) {
      EXPECT_NE(k, Key::Unknown) << name;
      ++keys;
      // The four pairs stay out of the set because their sides have names of their own, such as
      // "ShiftLeft". What remains must give one distinct physical key for each single name.
      if (name != "Alt" && name != "Control" && name != "Shift" && name != "Meta") physical.insert(size_t(k));
    });
    single += keys == 1;
  }
  EXPECT_EQ(physical.size(), single);  // no two names share a physical key
  // 122 names less the four pairs.
  EXPECT_EQ(single, 118u);
  EXPECT_FALSE(KeyCodeOf("shift").has_value());
  EXPECT_FALSE(KeyCodeOf("Return").has_value());  // the window's own name is not a key file's
}

TEST_F(KeyMapTest, BuildsTheBindingsOfTheKeyFile) {
  const Bindings& all = map_.All();
  EXPECT_EQ(all.at("options"), (std::vector<KeyChord>{{*KeyCodeOf("F1")}, {*KeyCodeOf("F5")}}));
  // Vectors compare in order, so this also pins the order of the chords: the keypad key first,
  // then Digit8 with Shift.
  EXPECT_EQ(all.at("line:seg"),
            (std::vector<KeyChord>{{*KeyCodeOf("NumpadMultiply")}, {*KeyCodeOf("Digit8"), true}}));
  EXPECT_EQ(all.at("fullscreen"), std::vector<KeyChord>{{KeyCode(Key::F11)}});  // no list: F11
  EXPECT_EQ(map_.NamesStartingWith("line:"),
            (std::vector<std::string>{"line:domar", "line:meditar", "line:ocultar", "line:resync",
                                      "line:robar", "line:seg"}));
  // "walk_north" is itself a binding, but it is no longer than the prefix, so it is left out.
  EXPECT_TRUE(map_.NamesStartingWith("walk_north").empty());  // longer than the prefix only
  EXPECT_FALSE(map_.Walk().Latest);

  // The built-in layout has no "ayuda" sheet, and Build refuses keys that bind a sheet the layout
  // lacks, so one is appended here.
  const uilayout::Layout sheets =
      uilayout::Parse(std::string(uilayout::kBuiltinLayoutText) +
                      "[[sheets]]\nname = \"ayuda\"\nclose = { area = [0, 0, 5, 5] }\n")
          .value();
  const KeyMap other =
      KeyMap::Build(sheets, keysOf("walk = \"latest\"\nfullscreen = []\n[sheets]\nayuda = [\"Alt\"]\n"))
          .value();
  EXPECT_EQ(other.All().at("sheet:ayuda"), std::vector<KeyChord>{{KeyCode(Key::LeftAlt, Key::RightAlt)}});
  EXPECT_EQ(other.Find("fullscreen"), nullptr);  // an empty list binds nothing
  EXPECT_EQ(other.Find("options"), nullptr);
}

TEST(KeyMap, RefusesWhatItCannotBind) {
  const uilayout::Layout builtin = uilayout::BuiltinLayout();
  uilayout::Layout broken = builtin;
  broken.Screen.Width = -1;
  // The rows refer to the layouts instead of copying them, so `builtin` and `broken` must outlive
  // the table. An empty `want` asks only that Build fails, whatever the message.
  const struct {
    const uilayout::Layout& layout;
    uilayout::Keys keys;
    std::string_view want;
  } cases[] = {
      {builtin, keysOf("[actions]\nattack = [\"Shift+F25\"]\n"), "attack: no key is called \"F25\""},
      {builtin, keysOf("[sheets]\nayuda = [\"H\"]\n"), "sheets.ayuda: the layout has no such sheet"},
      {broken, uilayout::BuiltinKeys(), ""},
  };
  for (const auto& c : cases) {
    const auto built = KeyMap::Build(c.layout, c.keys);
    ASSERT_FALSE(built.has_value()) << c.want;
    if (!c.want.empty()) {
      EXPECT_EQ(built.error().Text(), c.want);
    }
  }
}

TEST_F(KeyMapTest, AnActionFiresOnceWhenItsKeyIsLetGoOnConsecutiveScans) {
  // C goes down on tick 1, is still held on tick 2 and goes up on tick 3, the only scan that
  // reports it. By tick 4 it was already up at the scan before, so nothing fires again.
  EXPECT_TRUE(scan({Key::C}).empty());
  EXPECT_TRUE(scan({}).empty());  // held: nothing
  EXPECT_EQ(scan({}, {Key::C}), std::set<std::string>{"combat_mode"});
  EXPECT_TRUE(scan({}).empty());  // once

  // K is seen down on tick 5, tick 6 has no scan, and the release comes on tick 7. The last scan
  // is then two ticks old, so the release does not count.
  scan({Key::K});
  step({});  // a tick spent typing: no scan
  EXPECT_TRUE(scan({}, {Key::K}).empty());

  // Walking keys are held, not fired, and answer Held while down.
  scan({Key::Up});
  EXPECT_TRUE(map_.Held(input_, "walk_north"));
  EXPECT_FALSE(map_.Held(input_, "walk_south"));
  EXPECT_FALSE(map_.Held(input_, "no such binding"));
}

TEST_F(KeyMapTest, AShiftChordNeedsShiftAndAPlainOneTakesItToo) {
  // Without Shift the chord is never down, so letting Eight go has nothing to end.
  scan({Key::Eight});
  EXPECT_FALSE(scan({}, {Key::Eight}).contains("line:seg"));

  // The right Shift is used because either one satisfies a chord that asks for Shift.
  scan({Key::RightShift, Key::Eight});
  EXPECT_TRUE(map_.Held(input_, "line:seg"));
  // Only Eight goes up; Shift stays down in the tracker for the steps that follow.
  EXPECT_TRUE(scan({}, {Key::Eight}).contains("line:seg"));

  scan({Key::M});  // Shift still held
  EXPECT_TRUE(scan({}, {Key::M}).contains("music"));
}

TEST_F(KeyMapTest, AKeyAScriptTookStaysClaimedUntilLetGo) {
  // The third argument is the list of taken keys. Later calls leave it empty, so what hides N from
  // then on is the claim alone.
  scan({Key::N}, {}, {Key::N});
  EXPECT_TRUE(scan({}).empty());            // no longer taken, still claimed
  EXPECT_TRUE(map_.Held(input_, "names"));  // claims do not hide a held key
  // N was never counted as down, so its release fires nothing, but the same scan drops the claim
  // and the next press works.
  EXPECT_TRUE(scan({}, {Key::N}).empty());
  scan({Key::N});
  EXPECT_EQ(scan({}, {Key::N}), std::set<std::string>{"names"});  // free again

  // Of a pair, the side that nobody took still works.
  scan({Key::LeftControl}, {}, {Key::LeftControl});
  // The left Control is still held and claimed here, so "attack" is down through the right one
  // alone and ends when that one goes up.
  scan({Key::RightControl});
  EXPECT_EQ(scan({}, {Key::RightControl}), std::set<std::string>{"attack"});
}

TEST(FullscreenKeyed, AltEnterAlwaysThenTheBindingsOrF11) {
  const KeyMap builtin = KeyMap::Build(uilayout::BuiltinLayout(), uilayout::BuiltinKeys()).value();
  const KeyMap none = KeyMap::Build(uilayout::BuiltinLayout(), keysOf("fullscreen = []\n")).value();
  const KeyMap shifted =
      KeyMap::Build(uilayout::BuiltinLayout(), keysOf("fullscreen = [\"Shift+F10\"]\n")).value();
  // The held keys go down one tick earlier, so on the tick returned only `pressed` has just been
  // pressed.
  const auto input = [](std::initializer_list<Key> held, Key pressed) {
    gfx::InputTracker tracker;
    for (Key k : held) tracker.KeyDown(k);
    tracker.Tick();
    tracker.KeyDown(pressed);
    return tracker.Tick();
  };
  // Alt+Enter wins even with a map that binds no full screen key, because it is tested before the
  // map is looked at. With a map, F11 counts only if the map binds it, and "Shift+F10" needs its
  // Shift.
  const struct {
    const KeyMap* map;
    gfx::Input in;
    bool want;
  } cases[] = {
      {nullptr, input({Key::LeftAlt}, Key::Return), true},
      {&none, input({Key::RightAlt}, Key::Return), true},
      {nullptr, input({}, Key::Return), false},
      {nullptr, input({}, Key::F11), true},
      {nullptr, input({Key::LeftAlt}, Key::F11), false},
      {&builtin, input({}, Key::F11), true},
      {&none, input({}, Key::F11), false},
      {&shifted, input({}, Key::F10), false},
      {&shifted, input({Key::LeftShift}, Key::F10), true},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(FullscreenKeyed(cases[i].map, cases[i].in), cases[i].want) << i;

  // Alt holds back Enter alone; Alt+A still counts as a press of A.
  EXPECT_FALSE(Pressed(input({Key::LeftAlt}, Key::Return), Key::Return));
  EXPECT_TRUE(Pressed(input({}, Key::Return), Key::Return));
  EXPECT_TRUE(Pressed(input({Key::LeftAlt}, Key::A), Key::A));
}

}  // namespace
}  // namespace tarvik::keys
