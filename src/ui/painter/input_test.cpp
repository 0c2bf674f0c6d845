#include "ui/painter/input.h"

#include <gtest/gtest.h>

#include <set>

#include "scripting/dm/enums.h"

namespace tarvik::painter {
namespace {

using gfx::Key;

TEST(ScriptKeyName, EveryScriptKeyHasOnePlatformKey) {
  const dm::EnumType* codes = dm::FindEnum("KeyCode");
  ASSERT_NE(codes, nullptr);
  std::set<std::string_view> named;
  for (size_t k = 0; k < gfx::kKeyCount; ++k) {
    const std::string_view name = ScriptKeyName(Key(k));
    if (!name.empty()) {
      EXPECT_TRUE(named.insert(name).second) << name;
    }
  }
  EXPECT_EQ(named.size(), codes->Items.size() - 1);  // all but "Unknown"
  const struct {
    Key key;
    std::string_view name;
  } cases[] = {{Key::Return, "Return"},
               {Key::Zero, "Zero"},
               {Key::LeftShift, "LeftShift"},
               {Key::Backslash, "BackSlash"},
               {Key::KeypadEnter, "KeypadEnter"},
               {Key::F12, "F12"},
               {Key::Keypad7, ""},
               {Key::F13, ""},
               {Key::CapsLock, ""}};
  for (const auto& c : cases) EXPECT_EQ(ScriptKeyName(c.key), c.name) << int(c.key);
}

gfx::Input frame() { return {}; }

std::vector<std::pair<uint8_t, int64_t>> kindsAndButtons(const std::vector<dmgui::InputEvent>& events) {
  std::vector<std::pair<uint8_t, int64_t>> out;
  for (const auto& e : events)
    out.emplace_back(e.Kind, e.Kind == kButtonDown || e.Kind == kButtonUp ? e.Button : 0);
  return out;
}

TEST(GuiInput, PointerButtonsAndWheelInTheirOrder) {
  GuiInput reader;
  // The first read moves even where the pointer has been all along.
  EXPECT_EQ(kindsAndButtons(reader.Read(frame(), {0, 0}, false)),
            (std::vector<std::pair<uint8_t, int64_t>>{{kMoved, 0}}));
  EXPECT_TRUE(reader.Read(frame(), {0, 0}, false).empty());

  gfx::Input in = frame();
  in.ButtonTicks[size_t(gfx::Button::Left)] = 1;
  in.ButtonPressed[size_t(gfx::Button::Right)] = true;
  in.ButtonPressed[size_t(gfx::Button::Middle)] = true;
  in.ButtonReleased[size_t(gfx::Button::Middle)] = true;
  in.WheelY = -2;
  const auto& events = reader.Read(in, {30, 40}, true);  // typing leaves the mouse alone
  EXPECT_EQ(kindsAndButtons(events), (std::vector<std::pair<uint8_t, int64_t>>{{kMoved, 0},
                                                                               {kButtonDown, kLeftButton},
                                                                               {kButtonDown, kRightButton},
                                                                               {kButtonDown, kMiddleButton},
                                                                               {kButtonUp, kMiddleButton},
                                                                               {kWheel, 0}}));
  EXPECT_EQ(kRightButton, 2);
  EXPECT_EQ(kMiddleButton, 3);
  for (const auto& e : events) EXPECT_EQ(e.Pos, (dm::Vector2{30, 40}));
  EXPECT_EQ(events.back().Wheel, -2);

  in = frame();
  in.ButtonTicks[size_t(gfx::Button::Left)] = 2;  // still held: nothing new
  EXPECT_TRUE(reader.Read(in, {30, 40}, false).empty());
  EXPECT_EQ(kindsAndButtons(reader.Read(frame(), {30, 40}, false)),
            (std::vector<std::pair<uint8_t, int64_t>>{{kButtonUp, kLeftButton}}));
}

// A slow frame may gather a whole click, or a release and the next press: the scripts still get
// every change of the left button, in order.
TEST(GuiInput, AClickWithinOneTickIsTold) {
  GuiInput reader;
  (void)reader.Read(frame(), {0, 0}, false);
  gfx::Input in = frame();
  in.ButtonPressed[size_t(gfx::Button::Left)] = true;
  in.ButtonReleased[size_t(gfx::Button::Left)] = true;
  EXPECT_EQ(kindsAndButtons(reader.Read(in, {0, 0}, false)),
            (std::vector<std::pair<uint8_t, int64_t>>{{kButtonDown, kLeftButton}, {kButtonUp, kLeftButton}}));
  EXPECT_TRUE(reader.Read(frame(), {0, 0}, false).empty());

  in.ButtonTicks[size_t(gfx::Button::Left)] = 1;  // pressed, released and pressed again
  EXPECT_EQ(kindsAndButtons(reader.Read(in, {0, 0}, false)),
            (std::vector<std::pair<uint8_t, int64_t>>{
                {kButtonDown, kLeftButton}, {kButtonUp, kLeftButton}, {kButtonDown, kLeftButton}}));
  in = frame();
  in.ButtonTicks[size_t(gfx::Button::Left)] = 1;  // released and pressed again while held
  in.ButtonPressed[size_t(gfx::Button::Left)] = true;
  in.ButtonReleased[size_t(gfx::Button::Left)] = true;
  EXPECT_EQ(kindsAndButtons(reader.Read(in, {0, 0}, false)),
            (std::vector<std::pair<uint8_t, int64_t>>{{kButtonUp, kLeftButton}, {kButtonDown, kLeftButton}}));
}

TEST(GuiInput, KeysByScriptNameRememberTheirPlatformKey) {
  GuiInput reader;
  reader.Read(frame(), {5, 5}, false);
  gfx::Input in = frame();
  in.Pressed = {Key::Return, Key::Keypad4, Key::LeftShift};
  in.PressedAt = {0, 0, 0};  // the keys went down before the text was typed
  in.Released = {Key::Zero, Key::Keypad4};
  in.Typed = "4ñ";
  const auto& events = reader.Read(in, {5, 5}, false);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ((std::pair{events[0].Kind, events[0].Key}),
            (std::pair{uint8_t(kKeyDown), std::string("Return")}));
  EXPECT_EQ((std::pair{events[1].Kind, events[1].Key}),
            (std::pair{uint8_t(kKeyDown), std::string("LeftShift")}));
  EXPECT_EQ((std::pair{events[2].Kind, events[2].Key}), (std::pair{uint8_t(kKeyUp), std::string("Zero")}));
  EXPECT_EQ((std::pair{events[3].Kind, events[3].Text}), (std::pair{uint8_t(kTyped), std::string("4ñ")}));
  // The key table answers by the event's place, so a caller marks the platform key itself.
  EXPECT_EQ(reader.KeyOf(0), Key::Return);
  EXPECT_EQ(reader.KeyOf(1), Key::LeftShift);
  EXPECT_EQ(reader.KeyOf(2), std::nullopt);  // key-ups are not recorded
  EXPECT_EQ(reader.KeysOf({3, 1, 0}), (std::vector<Key>{Key::LeftShift, Key::Return}));

  // Typing: no keys, no text, and the table is made anew.
  EXPECT_TRUE(reader.Read(in, {5, 5}, true).empty());
  EXPECT_EQ(reader.KeyOf(0), std::nullopt);
}

// A slow frame gathers "ab", Backspace, "c" on one tick: a script's text box must see them so.
TEST(GuiInput, TypedTextAndKeysKeepTheirOrderWithinATick) {
  GuiInput reader;
  reader.Read(frame(), {5, 5}, false);
  gfx::InputTracker keys;
  keys.Text("ab");
  keys.KeyDown(Key::Backspace);
  keys.KeyUp(Key::Backspace);
  keys.Text("c");
  const auto& events = reader.Read(keys.Tick(), {5, 5}, false);
  std::vector<std::pair<uint8_t, std::string>> got;
  for (const auto& e : events) got.emplace_back(e.Kind, e.Kind == kTyped ? e.Text : e.Key);
  EXPECT_EQ(got, (std::vector<std::pair<uint8_t, std::string>>{
                     {kTyped, "ab"}, {kKeyDown, "Backspace"}, {kKeyUp, "Backspace"}, {kTyped, "c"}}));
  EXPECT_EQ(reader.KeyOf(1), Key::Backspace);
}

}  // namespace
}  // namespace tarvik::painter
