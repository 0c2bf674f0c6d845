// One tick's input: which keys and buttons are held and for how many ticks, what went down
// and up on this tick, the cursor, the wheel and the text typed. The frame loop builds one
// snapshot per tick; tests and playback may build or rewrite them (LoopOptions::Inject).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/geometry.h"

namespace tarvik::gfx {

// Physical keys, named by their place on a US keyboard.
enum class Key : uint8_t {
  Unknown,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Zero,
  One,
  Two,
  Three,
  Four,
  Five,
  Six,
  Seven,
  Eight,
  Nine,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Return,
  Escape,
  Backspace,
  Tab,
  Space,
  Left,
  Right,
  Up,
  Down,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  LeftSuper,
  RightSuper,
  CapsLock,
  Minus,
  Equals,
  LeftBracket,
  RightBracket,
  Backslash,
  Semicolon,
  Quote,
  Backquote,
  Comma,
  Period,
  Slash,
  Pause,
  PrintScreen,
  ScrollLock,
  NumLock,
  Menu,
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadEnter,
  KeypadPlus,
  KeypadMinus,
  KeypadMultiply,
  KeypadDivide,
  KeypadPeriod,
  F13,
  F14,
  F15,
  F16,
  F17,
  F18,
  F19,
  F20,
  F21,
  F22,
  F23,
  F24,
  NonUsBackslash,
  KeypadEquals,
  Count,
};
inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

std::string_view KeyName(Key key);  // "A", "Zero", "F1", "Return", "LeftShift", ...
std::optional<Key> KeyByName(std::string_view name);

enum class Button : uint8_t { Left, Middle, Right, Count };
inline constexpr size_t kButtonCount = static_cast<size_t>(Button::Count);

struct Input {
  std::array<uint32_t, kKeyCount> KeyTicks{};  // 0 not held, 1 on the tick it went down
  std::vector<Key> Pressed;                    // went down on this tick, in order
  std::vector<size_t> PressedAt;               // for each of Pressed, the bytes of Typed before it
  std::vector<Key> Released;
  std::array<uint32_t, kButtonCount> ButtonTicks{};
  std::array<bool, kButtonCount> ButtonPressed{};
  std::array<bool, kButtonCount> ButtonReleased{};
  Point Cursor;       // in pixels of the screen image
  double WheelX = 0;  // this tick's wheel movement; up and right are positive
  double WheelY = 0;
  std::string Typed;  // UTF-8 text typed on this tick (with dead keys and AltGr applied)
  bool Focused = true;

  uint32_t Held(Key k) const { return KeyTicks[static_cast<size_t>(k)]; }
  bool JustPressed(Key k) const;
  bool JustReleased(Key k) const;
  uint32_t Held(Button b) const { return ButtonTicks[static_cast<size_t>(b)]; }
  bool JustPressed(Button b) const { return ButtonPressed[static_cast<size_t>(b)]; }
  bool JustReleased(Button b) const { return ButtonReleased[static_cast<size_t>(b)]; }
};

// Calls `f(text, key)` for the tick's typed text and key presses in the order they came: each
// press with the text typed before it, then the text after the last press with no key. A slow
// frame gathers several strokes on one tick, and "ab", Backspace, "c" must still read "ac". A
// press whose place was not noted (a snapshot made by hand) comes after all the text.
template <class F>
void ForEachStroke(const Input& in, F&& f) {
  const std::string_view typed = in.Typed;
  size_t from = 0;
  for (size_t i = 0; i < in.Pressed.size(); ++i) {
    const size_t noted = i < in.PressedAt.size() ? in.PressedAt[i] : typed.size();
    const size_t at = noted < from ? from : (noted > typed.size() ? typed.size() : noted);
    f(typed.substr(from, at - from), std::optional<Key>(in.Pressed[i]));
    from = at;
  }
  f(typed.substr(from), std::optional<Key>());
}

// Turns raw key and button changes into one snapshot per tick. The frame loop feeds it from
// the system's events; anything else (a test, a recording) may feed it too.
class InputTracker {
 public:
  void KeyDown(Key k);
  void KeyUp(Key k);
  void ButtonDown(Button b);
  void ButtonUp(Button b);
  void Wheel(double x, double y);
  void Text(std::string_view utf8);
  void MoveCursor(Point p) { cursor_ = p; }
  void Focus(bool focused);
  // The snapshot of the next tick; the events fed since the last call belong to it.
  Input Tick();

 private:
  std::array<bool, kKeyCount> down_{};
  std::array<bool, kButtonCount> buttonDown_{};
  Input last_;
  std::vector<Key> pressed_, released_;
  std::vector<size_t> pressedAt_;
  std::array<bool, kButtonCount> buttonPressed_{}, buttonReleased_{};
  double wheelX_ = 0, wheelY_ = 0;
  std::string typed_;
  Point cursor_;
  bool focused_ = true;
};

}  // namespace tarvik::gfx
