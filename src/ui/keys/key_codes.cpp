/*
 * Maps key names to the physical keys behind them and tells whether those keys are down. One
 * constant table is the source for both listing the names and looking one up. A lookup gives a
 * KeyCode, which is then asked about an Input and answers for one key or for a left and right pair
 * alike. Nothing here keeps state between calls: each answer comes from the Input passed in.
 */
#include "ui/keys/key_codes.h"

#include <algorithm>
#include <array>

namespace tarvik::keys {
namespace {

using K = gfx::Key;

// The names are the lookup keys and must stay unique, since KeyCodeOf stops at the first match.
// Almost every entry stands for one physical key; the last four join the left and right modifier,
// so "Shift" answers to either side while "ShiftLeft" answers to one.
constexpr NamedKey kKeys[] = {
    {"A", KeyCode(K::A)},
    {"B", KeyCode(K::B)},
    {"C", KeyCode(K::C)},
    {"D", KeyCode(K::D)},
    {"E", KeyCode(K::E)},
    {"F", KeyCode(K::F)},
    {"G", KeyCode(K::G)},
    {"H", KeyCode(K::H)},
    {"I", KeyCode(K::I)},
    {"J", KeyCode(K::J)},
    {"K", KeyCode(K::K)},
    {"L", KeyCode(K::L)},
    {"M", KeyCode(K::M)},
    {"N", KeyCode(K::N)},
    {"O", KeyCode(K::O)},
    {"P", KeyCode(K::P)},
    {"Q", KeyCode(K::Q)},
    {"R", KeyCode(K::R)},
    {"S", KeyCode(K::S)},
    {"T", KeyCode(K::T)},
    {"U", KeyCode(K::U)},
    {"V", KeyCode(K::V)},
    {"W", KeyCode(K::W)},
    {"X", KeyCode(K::X)},
    {"Y", KeyCode(K::Y)},
    {"Z", KeyCode(K::Z)},
    {"Digit0", KeyCode(K::Zero)},
    {"Digit1", KeyCode(K::One)},
    {"Digit2", KeyCode(K::Two)},
    {"Digit3", KeyCode(K::Three)},
    {"Digit4", KeyCode(K::Four)},
    {"Digit5", KeyCode(K::Five)},
    {"Digit6", KeyCode(K::Six)},
    {"Digit7", KeyCode(K::Seven)},
    {"Digit8", KeyCode(K::Eight)},
    {"Digit9", KeyCode(K::Nine)},
    {"F1", KeyCode(K::F1)},
    {"F2", KeyCode(K::F2)},
    {"F3", KeyCode(K::F3)},
    {"F4", KeyCode(K::F4)},
    {"F5", KeyCode(K::F5)},
    {"F6", KeyCode(K::F6)},
    {"F7", KeyCode(K::F7)},
    {"F8", KeyCode(K::F8)},
    {"F9", KeyCode(K::F9)},
    {"F10", KeyCode(K::F10)},
    {"F11", KeyCode(K::F11)},
    {"F12", KeyCode(K::F12)},
    {"F13", KeyCode(K::F13)},
    {"F14", KeyCode(K::F14)},
    {"F15", KeyCode(K::F15)},
    {"F16", KeyCode(K::F16)},
    {"F17", KeyCode(K::F17)},
    {"F18", KeyCode(K::F18)},
    {"F19", KeyCode(K::F19)},
    {"F20", KeyCode(K::F20)},
    {"F21", KeyCode(K::F21)},
    {"F22", KeyCode(K::F22)},
    {"F23", KeyCode(K::F23)},
    {"F24", KeyCode(K::F24)},
    {"Numpad0", KeyCode(K::Keypad0)},
    {"Numpad1", KeyCode(K::Keypad1)},
    {"Numpad2", KeyCode(K::Keypad2)},
    {"Numpad3", KeyCode(K::Keypad3)},
    {"Numpad4", KeyCode(K::Keypad4)},
    {"Numpad5", KeyCode(K::Keypad5)},
    {"Numpad6", KeyCode(K::Keypad6)},
    {"Numpad7", KeyCode(K::Keypad7)},
    {"Numpad8", KeyCode(K::Keypad8)},
    {"Numpad9", KeyCode(K::Keypad9)},
    {"AltLeft", KeyCode(K::LeftAlt)},
    {"AltRight", KeyCode(K::RightAlt)},
    {"ArrowDown", KeyCode(K::Down)},
    {"ArrowLeft", KeyCode(K::Left)},
    {"ArrowRight", KeyCode(K::Right)},
    {"ArrowUp", KeyCode(K::Up)},
    {"Backquote", KeyCode(K::Backquote)},
    {"Backslash", KeyCode(K::Backslash)},
    {"Backspace", KeyCode(K::Backspace)},
    {"BracketLeft", KeyCode(K::LeftBracket)},
    {"BracketRight", KeyCode(K::RightBracket)},
    {"CapsLock", KeyCode(K::CapsLock)},
    {"Comma", KeyCode(K::Comma)},
    {"ContextMenu", KeyCode(K::Menu)},
    {"ControlLeft", KeyCode(K::LeftControl)},
    {"ControlRight", KeyCode(K::RightControl)},
    {"Delete", KeyCode(K::Delete)},
    {"End", KeyCode(K::End)},
    {"Enter", KeyCode(K::Return)},
    {"Equal", KeyCode(K::Equals)},
    {"Escape", KeyCode(K::Escape)},
    {"Home", KeyCode(K::Home)},
    {"Insert", KeyCode(K::Insert)},
    {"IntlBackslash", KeyCode(K::NonUsBackslash)},
    {"MetaLeft", KeyCode(K::LeftSuper)},
    {"MetaRight", KeyCode(K::RightSuper)},
    {"Minus", KeyCode(K::Minus)},
    {"NumLock", KeyCode(K::NumLock)},
    {"NumpadAdd", KeyCode(K::KeypadPlus)},
    {"NumpadDecimal", KeyCode(K::KeypadPeriod)},
    {"NumpadDivide", KeyCode(K::KeypadDivide)},
    {"NumpadEnter", KeyCode(K::KeypadEnter)},
    {"NumpadEqual", KeyCode(K::KeypadEquals)},
    {"NumpadMultiply", KeyCode(K::KeypadMultiply)},
    {"NumpadSubtract", KeyCode(K::KeypadMinus)},
    {"PageDown", KeyCode(K::PageDown)},
    {"PageUp", KeyCode(K::PageUp)},
    {"Pause", KeyCode(K::Pause)},
    {"Period", KeyCode(K::Period)},
    {"PrintScreen", KeyCode(K::PrintScreen)},
    {"Quote", KeyCode(K::Quote)},
    {"ScrollLock", KeyCode(K::ScrollLock)},
    {"Semicolon", KeyCode(K::Semicolon)},
    {"ShiftLeft", KeyCode(K::LeftShift)},
    {"ShiftRight", KeyCode(K::RightShift)},
    {"Slash", KeyCode(K::Slash)},
    {"Space", KeyCode(K::Space)},
    {"Tab", KeyCode(K::Tab)},
    {"Alt", KeyCode(K::LeftAlt, K::RightAlt)},
    {"Control", KeyCode(K::LeftControl, K::RightControl)},
    {"Shift", KeyCode(K::LeftShift, K::RightShift)},
    {"Meta", KeyCode(K::LeftSuper, K::RightSuper)},
};
// Catches an entry dropped or added by accident: 26 letters, 10 digits, 24 function keys, 10
// keypad digits, 48 other single keys and 4 pairs. Change the number together with the table.
static_assert(std::size(kKeys) == 122);

}  // namespace

// Takes the largest value among the code's keys, and 0 when none is down. With left Shift at 3 and
// right Shift at 10 a pair gives 10; letting go of the right one drops it to the left one's value,
// not to 0.
uint32_t KeyCode::Held(const gfx::Input& input) const {
  uint32_t held = 0;
  ForEach([&](gfx::Key key) { held = std::max(held, input.Held(key)); });
  return held;
}

// True if at least one of the keys went down just now. For a pair this can be true while the code
// was already held: pressing right Shift with left Shift down counts as a new press.
bool KeyCode::JustPressed(const gfx::Input& input) const {
  bool pressed = false;
  ForEach([&](gfx::Key key) { pressed = pressed || input.JustPressed(key); });
  return pressed;
}

// The span views the constant table, so it stays valid for the whole run. Callers get the table's
// order, with the pairs last.
std::span<const NamedKey> AllKeys() { return kKeys; }

// The match is exact, including case: "Digit0" is found, while "0", "a" and an empty name give
// nullopt. Callers must handle that, above all for names that come from outside the table.
std::optional<KeyCode> KeyCodeOf(std::string_view name) {
  for (const NamedKey& key : kKeys) {
    if (key.Name == name) return key.Code;
  }
  return std::nullopt;
}

// Asks the input for both sides directly, which needs no lookup by name.
bool ShiftHeld(const gfx::Input& input) {
  return input.Held(K::LeftShift) > 0 || input.Held(K::RightShift) > 0;
}
// Right Alt counts as well, so on keyboard layouts where that key is AltGr, holding AltGr reads as
// Alt here.
bool AltHeld(const gfx::Input& input) { return input.Held(K::LeftAlt) > 0 || input.Held(K::RightAlt) > 0; }

}  // namespace tarvik::keys
