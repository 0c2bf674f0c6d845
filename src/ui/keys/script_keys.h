// The names under which key presses reach the script-driven interfaces ("Return", "Zero",
// "LeftShift"): a fixed set of 81 keys. These are not the names of the key files ("Enter",
// "Digit0", "ShiftLeft"), and the two must never be compared: a key taken by a script is found
// through this table, by its physical key.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/gfx/input.h"

namespace tarvik::keys {

struct ScriptKey {
  gfx::Key Key;
  std::string_view Name;
};

// Every key that scripts hear of, one row each.
std::span<const ScriptKey> ScriptKeys();
// The script name of a key; none for a key scripts are not told about (F13, the keypad digits).
std::optional<std::string_view> ScriptKeyName(gfx::Key key);
// The key a script name stands for; none for a name outside the table.
std::optional<gfx::Key> ScriptKeyByName(std::string_view name);

}  // namespace tarvik::keys
