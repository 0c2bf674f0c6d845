/*
 * Turns the text of a base's key file into a Keys record, refuses it when its bindings clash, and
 * flattens it into a list of names and chords. A text goes through toml::Decode and then
 * Keys::Check, which feeds the bindings of all sections to one ChordTable, so a clash between
 * sections is found as well as one within a section. ChordOf is the one place where a key text is
 * split, and both the check and Bindings use it. The built-in keyboard takes the same path as a
 * file.
 */
#include "model/uilayout/keys.h"

#include <stdexcept>

#include <fmt/format.h>

#include "foundation/text/quote.h"
#include "foundation/toml/toml.h"
#include "model/uilayout/checks.h"
#include "model/uilayout/layout.h"
#include "model/uilayout/load.h"

namespace tarvik::uilayout {

namespace {
constexpr std::string_view kShift = "Shift+";

constexpr std::string_view kNamedKeys[] = {"AltLeft",
                                           "AltRight",
                                           "ArrowDown",
                                           "ArrowLeft",
                                           "ArrowRight",
                                           "ArrowUp",
                                           "Backquote",
                                           "Backslash",
                                           "Backspace",
                                           "BracketLeft",
                                           "BracketRight",
                                           "CapsLock",
                                           "Comma",
                                           "ContextMenu",
                                           "ControlLeft",
                                           "ControlRight",
                                           "Delete",
                                           "End",
                                           "Enter",
                                           "Equal",
                                           "Escape",
                                           "Home",
                                           "Insert",
                                           "IntlBackslash",
                                           "MetaLeft",
                                           "MetaRight",
                                           "Minus",
                                           "NumLock",
                                           "NumpadAdd",
                                           "NumpadDecimal",
                                           "NumpadDivide",
                                           "NumpadEnter",
                                           "NumpadEqual",
                                           "NumpadMultiply",
                                           "NumpadSubtract",
                                           "PageDown",
                                           "PageUp",
                                           "Pause",
                                           "Period",
                                           "PrintScreen",
                                           "Quote",
                                           "ScrollLock",
                                           "Semicolon",
                                           "ShiftLeft",
                                           "ShiftRight",
                                           "Slash",
                                           "Space",
                                           "Tab",
                                           "Alt",
                                           "Control",
                                           "Shift",
                                           "Meta"};

// Families of numbered keys: a prefix and the range of numbers after it.
struct Family {
  std::string_view Prefix;
  int First, Last;
};
constexpr Family kFamilies[] = {{"Digit", 0, 9}, {"F", 1, 24}, {"Numpad", 0, 9}};

// The binding table of the check: each chord and the binding that holds it.
class ChordTable {
 public:
  // Keeps a reference, so the key test must outlive the table; the parameter of Check does.
  explicit ChordTable(const KeyTest& isKey) : isKey_(isKey) {}

  // Stops at the first bad key. A key listed twice in one binding clashes with itself: music on M
  // and M again fails with "music: M is music already".
  Result<void> Bind(std::string_view binding, const std::vector<std::string>& keyTexts) {
    for (const std::string& keyText : keyTexts) {
      Chord chord = ChordOf(keyText);
      // An empty KeyTest leaves names unchecked. The test sees the name without its Shift+, so
      // Shift+Digit88 is asked about as Digit88.
      if (isKey_ && !isKey_(chord.Key)) return Fail("{}: no key is called {}", binding, text::Q(chord.Key));
      auto held = holders_.find(chord);
      // A clash is let through when either side is a walking key. With walk_north and lines.up
      // both on L, up takes the chord over from walk_north, and a later lines.zz on L is refused
      // against lines.up.
      if (held != holders_.end() && !binding.starts_with("walk_") && !held->second.starts_with("walk_"))
        return Fail("{}: {} is {} already", binding, keyText, held->second);
      holders_.insert_or_assign(std::move(chord), std::string(binding));
    }
    return {};
  }

 private:
  const KeyTest& isKey_;
  std::map<Chord, std::string> holders_;
};
}  // namespace

bool IsKeyName(std::string_view name) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return true;
  for (std::string_view key : kNamedKeys)
    if (key == name) return true;
  for (const Family& family : kFamilies) {
    if (!name.starts_with(family.Prefix)) continue;
    const std::string_view number = name.substr(family.Prefix.size());
    // One or two characters with no leading zero, so each key has a single spelling: F1 is a name,
    // F01 is not. The limit also keeps n far from overflow.
    if (number.empty() || number.size() > 2 || (number.size() == 2 && number[0] == '0')) continue;
    int n = 0;
    bool digits = true;
    // The comma runs both assignments for each character, so n means nothing once digits is false.
    // For F12 it goes 1, then 12, which lies within 1 to 24.
    for (char c : number) digits = digits && c >= '0' && c <= '9', n = n * 10 + (c - '0');
    if (digits && n >= family.First && n <= family.Last) return true;
  }
  return false;
}

std::vector<std::string> KeyNames() {
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
  for (const Family& family : kFamilies)
    for (int n = family.First; n <= family.Last; ++n) names.push_back(fmt::format("{}{}", family.Prefix, n));
  for (std::string_view key : kNamedKeys) names.emplace_back(key);
  return names;
}

// Takes off one leading Shift+ and checks nothing: Shift+Digit8 gives Digit8 with Shift, plain
// Shift stays a key of its own, and Shift+ alone gives an empty name.
Chord ChordOf(std::string_view keyText) {
  if (keyText.starts_with(kShift)) return {std::string(keyText.substr(kShift.size())), true};
  return {std::string(keyText), false};
}

std::vector<std::string> Keys::FullscreenKeys() const {
  if (Fullscreen) return *Fullscreen;
  return {"F11"};
}

// The tables are maps, so keys are bound in the order of their names, not of the file; that
// decides which of two clashing bindings is named as the holder.
Result<void> Keys::Check(const KeyTest& isKey) const {
  if (!Walk.empty() && Walk != "ordered" && Walk != "latest")
    return Fail("walk {}: want {} or {}", text::Q(Walk), text::Q("ordered"), text::Q("latest"));
  ChordTable table(isKey);
  for (const auto& [name, keys] : Actions) {
    if (!OneOf(kKeyActions, name)) return Fail("actions.{}: want one of {}", name, ListOf(kKeyActions));
    TRY_VOID(table.Bind(name, keys));
  }
  // The prefix shows the section in messages, and keeps a line whose text begins with walk_ from
  // getting the walking keys' exemption.
  for (const auto& [name, keys] : Lines) TRY_VOID(table.Bind("lines." + name, keys));
  for (const auto& [name, keys] : Sheets) TRY_VOID(table.Bind("sheets." + name, keys));
  // Bound last, with F11 when the file says nothing, so music on F11 fails unless the file moves
  // or empties fullscreen.
  return table.Bind("fullscreen", FullscreenKeys());
}

Result<void> Keys::CheckSheets(const Layout& layout) const {
  for (const auto& [name, keys] : Sheets)
    if (!layout.Sheet(name)) return Fail("sheets.{}: the layout has no such sheet", name);
  return {};
}

std::vector<Binding> Keys::Bindings() const {
  std::vector<Binding> out;
  const auto add = [&](const std::string& name, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) out.push_back({name, ChordOf(key)});
  };
  for (const auto& [name, keys] : Actions) add(name, keys);
  for (const auto& [name, keys] : Lines) add("line:" + name, keys);
  for (const auto& [name, keys] : Sheets) add("sheet:" + name, keys);
  add("fullscreen", FullscreenKeys());
  return out;
}

Result<Keys> ParseKeys(std::string_view text) {
  TRY(Keys keys, toml::Decode<Keys>(text));
  // Without a key test a misspelt key name passes here; it takes a second Check with a test to
  // refuse it.
  TRY_VOID(keys.Check());
  return keys;
}

Keys BuiltinKeys() {
  auto keys = ParseKeys(kBuiltinKeysText);
  if (!keys) throw std::logic_error(fmt::format("the built-in keys: {}", keys.error()));
  return std::move(*keys);
}

Result<Keys> LoadKeys(const files::Path& baseFolder) {
  return detail::LoadUiFile(baseFolder, "keys.toml", &ParseKeys, &BuiltinKeys);
}

// Outside the walking keys, a chord bound twice here, or F11 given to an action, makes BuiltinKeys
// throw. Neither walk nor fullscreen is set, so their defaults hold.
const std::string_view kBuiltinKeysText = R"toml(
[actions]
walk_north = ["ArrowUp"]
walk_east = ["ArrowRight"]
walk_south = ["ArrowDown"]
walk_west = ["ArrowLeft"]
attack = ["ControlLeft", "ControlRight"]
combat_mode = ["C"]
clan_chat = ["Delete"]
skills = ["K"]
pick_up = ["A"]
fps = ["F4"]
auto_cast = ["F7"]
use = ["U"]
equip = ["E"]
drop = ["T"]
music = ["M"]
sound = ["F2"]
names = ["N"]
options = ["F1", "F5"]

[lines]
seg = ["NumpadMultiply", "Shift+Digit8"]
domar = ["D"]
robar = ["R"]
ocultar = ["O"]
meditar = ["F6"]
resync = ["L"]
)toml";

}  // namespace tarvik::uilayout
