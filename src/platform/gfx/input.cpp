/*
 * Maps keys to names and SDL scancodes through one table, and gathers raw key, button, wheel and
 * text events into per-tick snapshots. InputTracker's event methods change the held state at once
 * and queue what happened; Tick then turns both into an Input, empties the queues and keeps the
 * tick counts for the next call. Events fed after a Tick therefore show up in the following
 * snapshot. Nothing here locks, so the events and Tick need to come from one thread or be
 * serialised by the caller.
 */
#include "platform/gfx/input.h"

#include <SDL_scancode.h>

#include <algorithm>

#include "platform/gfx/sdl_keys.h"

namespace tarvik::gfx {
namespace {

struct KeyRow {
  Key key;
  std::string_view name;
  SDL_Scancode scancode;
};

// Unknown has no row, so the row of a key sits one below its enum value: Key::A is 1 and uses
// kKeys[0], Key::Zero is 27 and uses kKeys[26]. A new key needs its row at the same place as its
// enumerator, before Count.
constexpr KeyRow kKeys[] = {
    {Key::A, "A", SDL_SCANCODE_A},
    {Key::B, "B", SDL_SCANCODE_B},
    {Key::C, "C", SDL_SCANCODE_C},
    {Key::D, "D", SDL_SCANCODE_D},
    {Key::E, "E", SDL_SCANCODE_E},
    {Key::F, "F", SDL_SCANCODE_F},
    {Key::G, "G", SDL_SCANCODE_G},
    {Key::H, "H", SDL_SCANCODE_H},
    {Key::I, "I", SDL_SCANCODE_I},
    {Key::J, "J", SDL_SCANCODE_J},
    {Key::K, "K", SDL_SCANCODE_K},
    {Key::L, "L", SDL_SCANCODE_L},
    {Key::M, "M", SDL_SCANCODE_M},
    {Key::N, "N", SDL_SCANCODE_N},
    {Key::O, "O", SDL_SCANCODE_O},
    {Key::P, "P", SDL_SCANCODE_P},
    {Key::Q, "Q", SDL_SCANCODE_Q},
    {Key::R, "R", SDL_SCANCODE_R},
    {Key::S, "S", SDL_SCANCODE_S},
    {Key::T, "T", SDL_SCANCODE_T},
    {Key::U, "U", SDL_SCANCODE_U},
    {Key::V, "V", SDL_SCANCODE_V},
    {Key::W, "W", SDL_SCANCODE_W},
    {Key::X, "X", SDL_SCANCODE_X},
    {Key::Y, "Y", SDL_SCANCODE_Y},
    {Key::Z, "Z", SDL_SCANCODE_Z},
    {Key::Zero, "Zero", SDL_SCANCODE_0},
    {Key::One, "One", SDL_SCANCODE_1},
    {Key::Two, "Two", SDL_SCANCODE_2},
    {Key::Three, "Three", SDL_SCANCODE_3},
    {Key::Four, "Four", SDL_SCANCODE_4},
    {Key::Five, "Five", SDL_SCANCODE_5},
    {Key::Six, "Six", SDL_SCANCODE_6},
    {Key::Seven, "Seven", SDL_SCANCODE_7},
    {Key::Eight, "Eight", SDL_SCANCODE_8},
    {Key::Nine, "Nine", SDL_SCANCODE_9},
    {Key::F1, "F1", SDL_SCANCODE_F1},
    {Key::F2, "F2", SDL_SCANCODE_F2},
    {Key::F3, "F3", SDL_SCANCODE_F3},
    {Key::F4, "F4", SDL_SCANCODE_F4},
    {Key::F5, "F5", SDL_SCANCODE_F5},
    {Key::F6, "F6", SDL_SCANCODE_F6},
    {Key::F7, "F7", SDL_SCANCODE_F7},
    {Key::F8, "F8", SDL_SCANCODE_F8},
    {Key::F9, "F9", SDL_SCANCODE_F9},
    {Key::F10, "F10", SDL_SCANCODE_F10},
    {Key::F11, "F11", SDL_SCANCODE_F11},
    {Key::F12, "F12", SDL_SCANCODE_F12},
    {Key::Return, "Return", SDL_SCANCODE_RETURN},
    {Key::Escape, "Escape", SDL_SCANCODE_ESCAPE},
    {Key::Backspace, "Backspace", SDL_SCANCODE_BACKSPACE},
    {Key::Tab, "Tab", SDL_SCANCODE_TAB},
    {Key::Space, "Space", SDL_SCANCODE_SPACE},
    {Key::Left, "Left", SDL_SCANCODE_LEFT},
    {Key::Right, "Right", SDL_SCANCODE_RIGHT},
    {Key::Up, "Up", SDL_SCANCODE_UP},
    {Key::Down, "Down", SDL_SCANCODE_DOWN},
    {Key::Insert, "Insert", SDL_SCANCODE_INSERT},
    {Key::Delete, "Delete", SDL_SCANCODE_DELETE},
    {Key::Home, "Home", SDL_SCANCODE_HOME},
    {Key::End, "End", SDL_SCANCODE_END},
    {Key::PageUp, "PageUp", SDL_SCANCODE_PAGEUP},
    {Key::PageDown, "PageDown", SDL_SCANCODE_PAGEDOWN},
    {Key::LeftShift, "LeftShift", SDL_SCANCODE_LSHIFT},
    {Key::RightShift, "RightShift", SDL_SCANCODE_RSHIFT},
    {Key::LeftControl, "LeftControl", SDL_SCANCODE_LCTRL},
    {Key::RightControl, "RightControl", SDL_SCANCODE_RCTRL},
    {Key::LeftAlt, "LeftAlt", SDL_SCANCODE_LALT},
    {Key::RightAlt, "RightAlt", SDL_SCANCODE_RALT},
    {Key::LeftSuper, "LeftSuper", SDL_SCANCODE_LGUI},
    {Key::RightSuper, "RightSuper", SDL_SCANCODE_RGUI},
    {Key::CapsLock, "CapsLock", SDL_SCANCODE_CAPSLOCK},
    {Key::Minus, "Minus", SDL_SCANCODE_MINUS},
    {Key::Equals, "Equals", SDL_SCANCODE_EQUALS},
    {Key::LeftBracket, "LeftBracket", SDL_SCANCODE_LEFTBRACKET},
    {Key::RightBracket, "RightBracket", SDL_SCANCODE_RIGHTBRACKET},
    {Key::Backslash, "Backslash", SDL_SCANCODE_BACKSLASH},
    {Key::Semicolon, "Semicolon", SDL_SCANCODE_SEMICOLON},
    {Key::Quote, "Quote", SDL_SCANCODE_APOSTROPHE},
    {Key::Backquote, "Backquote", SDL_SCANCODE_GRAVE},
    {Key::Comma, "Comma", SDL_SCANCODE_COMMA},
    {Key::Period, "Period", SDL_SCANCODE_PERIOD},
    {Key::Slash, "Slash", SDL_SCANCODE_SLASH},
    {Key::Pause, "Pause", SDL_SCANCODE_PAUSE},
    {Key::PrintScreen, "PrintScreen", SDL_SCANCODE_PRINTSCREEN},
    {Key::ScrollLock, "ScrollLock", SDL_SCANCODE_SCROLLLOCK},
    {Key::NumLock, "NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
    {Key::Menu, "Menu", SDL_SCANCODE_APPLICATION},
    {Key::Keypad0, "Keypad0", SDL_SCANCODE_KP_0},
    {Key::Keypad1, "Keypad1", SDL_SCANCODE_KP_1},
    {Key::Keypad2, "Keypad2", SDL_SCANCODE_KP_2},
    {Key::Keypad3, "Keypad3", SDL_SCANCODE_KP_3},
    {Key::Keypad4, "Keypad4", SDL_SCANCODE_KP_4},
    {Key::Keypad5, "Keypad5", SDL_SCANCODE_KP_5},
    {Key::Keypad6, "Keypad6", SDL_SCANCODE_KP_6},
    {Key::Keypad7, "Keypad7", SDL_SCANCODE_KP_7},
    {Key::Keypad8, "Keypad8", SDL_SCANCODE_KP_8},
    {Key::Keypad9, "Keypad9", SDL_SCANCODE_KP_9},
    {Key::KeypadEnter, "KeypadEnter", SDL_SCANCODE_KP_ENTER},
    {Key::KeypadPlus, "KeypadPlus", SDL_SCANCODE_KP_PLUS},
    {Key::KeypadMinus, "KeypadMinus", SDL_SCANCODE_KP_MINUS},
    {Key::KeypadMultiply, "KeypadMultiply", SDL_SCANCODE_KP_MULTIPLY},
    {Key::KeypadDivide, "KeypadDivide", SDL_SCANCODE_KP_DIVIDE},
    {Key::KeypadPeriod, "KeypadPeriod", SDL_SCANCODE_KP_PERIOD},
    {Key::F13, "F13", SDL_SCANCODE_F13},
    {Key::F14, "F14", SDL_SCANCODE_F14},
    {Key::F15, "F15", SDL_SCANCODE_F15},
    {Key::F16, "F16", SDL_SCANCODE_F16},
    {Key::F17, "F17", SDL_SCANCODE_F17},
    {Key::F18, "F18", SDL_SCANCODE_F18},
    {Key::F19, "F19", SDL_SCANCODE_F19},
    {Key::F20, "F20", SDL_SCANCODE_F20},
    {Key::F21, "F21", SDL_SCANCODE_F21},
    {Key::F22, "F22", SDL_SCANCODE_F22},
    {Key::F23, "F23", SDL_SCANCODE_F23},
    {Key::F24, "F24", SDL_SCANCODE_F24},
    {Key::NonUsBackslash, "NonUsBackslash", SDL_SCANCODE_NONUSBACKSLASH},
    {Key::KeypadEquals, "KeypadEquals", SDL_SCANCODE_KP_EQUALS},
};
// kKeyCount includes Unknown, hence the one less.
static_assert(std::size(kKeys) == kKeyCount - 1, "every key has one row");

// The size check alone would still pass with two rows swapped, and KeyName would then return the
// wrong name.
constexpr bool rowsInOrder() {
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    if (static_cast<size_t>(kKeys[i].key) != i + 1) return false;
  }
  return true;
}
static_assert(rowsInOrder(), "rows follow the enum, so a key indexes its row");

bool contains(const std::vector<Key>& keys, Key k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

}  // namespace

std::string_view KeyName(Key key) {
  const size_t i = static_cast<size_t>(key);
  // The lower bound keeps i - 1 from wrapping for Unknown; Unknown and Count both give an empty
  // name. The views point at string literals, so they stay valid for the whole run.
  return i >= 1 && i < kKeyCount ? kKeys[i - 1].name : "";
}

std::optional<Key> KeyByName(std::string_view name) {
  for (const KeyRow& row : kKeys) {
    // The match is exact, including case: "a" finds nothing, and neither does "Unknown", which has
    // no row.
    if (row.name == name) return row.key;
  }
  return std::nullopt;
}

Key detail::KeyFromScancode(int scancode) {
  for (const KeyRow& row : kKeys) {
    if (row.scancode == scancode) return row.key;
  }
  // Scancodes without a row end up here, and KeyDown and KeyUp drop Unknown, so callers may pass
  // the result on unchecked.
  return Key::Unknown;
}

// Looks in the tick's event list and not at KeyTicks, so a key tapped within one tick counts as
// both just pressed and just released.
bool Input::JustPressed(Key k) const { return contains(Pressed, k); }
bool Input::JustReleased(Key k) const { return contains(Released, k); }

void InputTracker::KeyDown(Key k) {
  // Count must be turned away too: as an index it is one past the end of down_.
  if (k == Key::Unknown || k == Key::Count || down_[static_cast<size_t>(k)]) return;  // repeats
  down_[static_cast<size_t>(k)] = true;
  pressed_.push_back(k);
  // Notes how much text came before this press, in step with pressed_. After "ab" a Backspace is
  // noted at 2, so ForEachStroke hands out "ab" before the Backspace and a later "c" after it.
  pressedAt_.push_back(typed_.size());
}

void InputTracker::KeyUp(Key k) {
  // A release without a matching press is dropped. This also keeps a late release from being
  // reported twice when Focus has already released the key.
  if (k == Key::Unknown || k == Key::Count || !down_[static_cast<size_t>(k)]) return;
  down_[static_cast<size_t>(k)] = false;
  released_.push_back(k);
}

void InputTracker::ButtonDown(Button b) {
  const size_t i = static_cast<size_t>(b);
  // The range test comes first, since Count would index past the arrays.
  if (i >= kButtonCount || buttonDown_[i]) return;
  buttonDown_[i] = true;
  // A flag and not a list: two clicks within one tick are reported as one press, and the order
  // among buttons is not kept.
  buttonPressed_[i] = true;
}

void InputTracker::ButtonUp(Button b) {
  const size_t i = static_cast<size_t>(b);
  if (i >= kButtonCount || !buttonDown_[i]) return;
  buttonDown_[i] = false;
  buttonReleased_[i] = true;
}

void InputTracker::Wheel(double x, double y) {
  // Movements within a tick add up, so one step up and one step down cancel to 0.
  wheelX_ += x;
  wheelY_ += y;
}

void InputTracker::Text(std::string_view utf8) { typed_.append(utf8); }

void InputTracker::Focus(bool focused) {
  focused_ = focused;
  if (focused) return;
  // Keys let go while another window had the focus never report their release.
  for (size_t i = 1; i < kKeyCount; ++i) {
    // Going through KeyUp puts the key in the next snapshot's Released, so its users see it end.
    // Getting the focus back restores nothing; the key counts as held again only after a new
    // KeyDown.
    if (down_[i]) KeyUp(static_cast<Key>(i));
  }
  for (size_t i = 0; i < kButtonCount; ++i) {
    if (buttonDown_[i]) ButtonUp(static_cast<Button>(i));
  }
}

Input InputTracker::Tick() {
  Input in;
  for (size_t i = 0; i < kKeyCount; ++i) {
    // Counts on from the previous snapshot: a key held over three ticks reads 1, 2, 3, and drops
    // to 0 on the first tick that finds it up.
    in.KeyTicks[i] = down_[i] ? last_.KeyTicks[i] + 1 : 0;
  }
  // A key pressed and released again since the last tick was still pressed on this one: it is
  // held for this tick (and released on it), so that a tap shorter than a slow frame still walks,
  // repeats once and fires its binding on the next tick.
  for (Key k : pressed_) {
    // Has to run after the loop above, which has just written 0 for such a key, and before
    // pressed_ is moved out below. A key that is still down keeps its count.
    if (!down_[static_cast<size_t>(k)]) in.KeyTicks[static_cast<size_t>(k)] = 1;
  }
  for (size_t i = 0; i < kButtonCount; ++i) {
    // Buttons get no such treatment for short taps: a click that begins and ends between two ticks
    // has ButtonTicks 0 but both ButtonPressed and ButtonReleased set, so code that must catch it
    // asks JustPressed.
    in.ButtonTicks[i] = buttonDown_[i] ? last_.ButtonTicks[i] + 1 : 0;
  }
  in.Pressed = std::move(pressed_);
  in.PressedAt = std::move(pressedAt_);
  in.Released = std::move(released_);
  in.ButtonPressed = buttonPressed_;
  in.ButtonReleased = buttonReleased_;
  // The cursor and the focus are states, not events: they carry over from tick to tick and are not
  // reset below.
  in.Cursor = cursor_;
  in.WheelX = wheelX_;
  in.WheelY = wheelY_;
  in.Typed = std::move(typed_);
  in.Focused = focused_;
  // A moved-from vector or string is only promised to be valid, not empty, so each is cleared.
  // typed_ has to start empty, or the next tick's PressedAt offsets would be counted from the
  // wrong place.
  pressed_.clear();
  pressedAt_.clear();
  released_.clear();
  typed_.clear();
  buttonPressed_ = {};
  buttonReleased_ = {};
  wheelX_ = wheelY_ = 0;
  // The next Tick reads only these two arrays of last_, so the event lists and the text are not
  // copied.
  last_.KeyTicks = in.KeyTicks;
  last_.ButtonTicks = in.ButtonTicks;
  return in;
}

}  // namespace tarvik::gfx
