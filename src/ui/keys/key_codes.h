// The keys of the key files, by the names those files give them ("ArrowUp", "Digit8",
// "NumpadMultiply", "Shift"), over the window's physical keys. Most names are one physical key;
// "Alt", "Control", "Shift" and "Meta" stand for either key of their pair.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/gfx/input.h"

namespace tarvik::keys {

class KeyCode {
 public:
  constexpr KeyCode() = default;
  constexpr explicit KeyCode(gfx::Key key, gfx::Key other = gfx::Key::Unknown)
      : first_(key), second_(other) {}

  // Ticks held (1 on the tick it went down); for a pair, the longer-held of the two.
  uint32_t Held(const gfx::Input& input) const;
  bool JustPressed(const gfx::Input& input) const;
  // Calls `each` with the one or two physical keys.
  template <class F>
  void ForEach(F each) const {
    each(first_);
    if (second_ != gfx::Key::Unknown) each(second_);
  }

  friend constexpr bool operator==(KeyCode, KeyCode) = default;

 private:
  gfx::Key first_ = gfx::Key::Unknown;
  gfx::Key second_ = gfx::Key::Unknown;
};

struct NamedKey {
  std::string_view Name;
  KeyCode Code;
};

// Every key a key file may name (122 of them).
std::span<const NamedKey> AllKeys();
// The key of that name (case-sensitive); none for a name no key has.
std::optional<KeyCode> KeyCodeOf(std::string_view name);

// Either Shift, either Alt held now.
bool ShiftHeld(const gfx::Input& input);
bool AltHeld(const gfx::Input& input);

}  // namespace tarvik::keys
