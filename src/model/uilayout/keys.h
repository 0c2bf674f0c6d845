// The key bindings of a base (`ui/keys.toml`): keys for the game's actions, keys that send a
// fixed line, keys that open sheets, the full screen keys, and how walking keys combine. A base
// without the file gets the classic client's keyboard.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"

namespace tarvik::uilayout {

struct Layout;

inline constexpr std::array<std::string_view, 19> kKeyActions = {
    "walk_north", "walk_east", "walk_south", "walk_west", "attack",   "combat_mode", "clan_chat",
    "skills",     "pick_up",   "fps",        "auto_cast", "use",      "equip",       "drop",
    "music",      "sound",     "names",      "options",   "world_map"};

// The keyboard's key names, case-sensitive.
bool IsKeyName(std::string_view name);
// All of them, in no particular order.
std::vector<std::string> KeyNames();

// A key name and whether Shift must be held ("Shift+Digit8").
struct Chord {
  std::string Key;
  bool Shift = false;
  auto operator<=>(const Chord&) const = default;
};
Chord ChordOf(std::string_view keyText);

// One key of a binding: the binding's name as the play screen knows it ("walk_north",
// "line:seg", "sheet:ayuda", "fullscreen") and its chord.
struct Binding {
  std::string Name;
  Chord Key;
  bool operator==(const Binding&) const = default;
};

using KeyTest = std::function<bool(std::string_view)>;
using KeyTable = std::map<std::string, std::vector<std::string>>;

struct Keys {
  std::string Walk;  // empty or "ordered", or "latest"
  KeyTable Actions;
  KeyTable Lines;                                      // line text -> keys that send it
  KeyTable Sheets;                                     // sheet name -> keys that open it
  std::optional<std::vector<std::string>> Fullscreen;  // absent: F11; empty: none

  bool operator==(const Keys&) const = default;

  // The whole check; with a key test, every key name must pass it.
  Result<void> Check(const KeyTest& isKey = {}) const;
  // Every sheet bound must exist in the layout.
  Result<void> CheckSheets(const Layout& layout) const;
  std::vector<std::string> FullscreenKeys() const;
  bool LatestWalkKey() const { return Walk == "latest"; }
  // Every key of every binding, actions first, then lines, sheets and the full screen keys.
  std::vector<Binding> Bindings() const;

  static constexpr auto Fields(auto& f) {
    return f("walk", &Keys::Walk), f("actions", &Keys::Actions), f("lines", &Keys::Lines),
           f("sheets", &Keys::Sheets), f("fullscreen", &Keys::Fullscreen);
  }
};

// Reads `ui/keys.toml` of a base's folder: a missing file gives the built-in keyboard, another
// reading failure comes back as it is, a bad file fails with "ui/keys.toml: " and the cause.
Result<Keys> LoadKeys(const files::Path& baseFolder);
// Decodes a keys text strictly and checks it without a key test.
Result<Keys> ParseKeys(std::string_view text);

extern const std::string_view kBuiltinKeysText;
// The classic keyboard; a failure to read it is a defect of the program, which then stops.
Keys BuiltinKeys();

}  // namespace tarvik::uilayout
