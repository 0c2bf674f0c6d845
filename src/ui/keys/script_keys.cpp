/*
 * Translates between physical keys and script names from one fixed table. ScriptKeyName reads an
 * array indexed by key number that is filled from the table at compile time, while ScriptKeyByName
 * searches the rows themselves. Both directions share the same rows, so they cannot drift apart.
 */
#include "ui/keys/script_keys.h"

#include <algorithm>
#include <array>

namespace tarvik::keys {
namespace {

using K = gfx::Key;

// Each key and each name may appear once: a repeated key would overwrite the earlier name in
// kByKey, and a repeated name would find only its first row. Spelling counts, as in "BackSlash"
// with its capital S.
constexpr ScriptKey kRows[] = {
    {K::Backspace, "Backspace"},
    {K::Tab, "Tab"},
    {K::Return, "Return"},
    {K::Escape, "Escape"},
    {K::Space, "Space"},
    {K::Delete, "Delete"},
    {K::Up, "Up"},
    {K::Down, "Down"},
    {K::Right, "Right"},
    {K::Left, "Left"},
    {K::Insert, "Insert"},
    {K::Home, "Home"},
    {K::End, "End"},
    {K::PageUp, "PageUp"},
    {K::PageDown, "PageDown"},
    {K::LeftShift, "LeftShift"},
    {K::RightShift, "RightShift"},
    {K::LeftControl, "LeftControl"},
    {K::RightControl, "RightControl"},
    {K::LeftAlt, "LeftAlt"},
    {K::RightAlt, "RightAlt"},
    {K::KeypadEnter, "KeypadEnter"},
    {K::Minus, "Minus"},
    {K::Equals, "Equals"},
    {K::Comma, "Comma"},
    {K::Period, "Period"},
    {K::Slash, "Slash"},
    {K::Semicolon, "Semicolon"},
    {K::Quote, "Quote"},
    {K::LeftBracket, "LeftBracket"},
    {K::RightBracket, "RightBracket"},
    {K::Backslash, "BackSlash"},
    {K::Backquote, "Backquote"},
    {K::Zero, "Zero"},
    {K::One, "One"},
    {K::Two, "Two"},
    {K::Three, "Three"},
    {K::Four, "Four"},
    {K::Five, "Five"},
    {K::Six, "Six"},
    {K::Seven, "Seven"},
    {K::Eight, "Eight"},
    {K::Nine, "Nine"},
    {K::A, "A"},
    {K::B, "B"},
    {K::C, "C"},
    {K::D, "D"},
    {K::E, "E"},
    {K::F, "F"},
    {K::G, "G"},
    {K::H, "H"},
    {K::I, "I"},
    {K::J, "J"},
    {K::K, "K"},
    {K::L, "L"},
    {K::M, "M"},
    {K::N, "N"},
    {K::O, "O"},
    {K::P, "P"},
    {K::Q, "Q"},
    {K::R, "R"},
    {K::S, "S"},
    {K::T, "T"},
    {K::U, "U"},
    {K::V, "V"},
    {K::W, "W"},
    {K::X, "X"},
    {K::Y, "Y"},
    {K::Z, "Z"},
    {K::F1, "F1"},
    {K::F2, "F2"},
    {K::F3, "F3"},
    {K::F4, "F4"},
    {K::F5, "F5"},
    {K::F6, "F6"},
    {K::F7, "F7"},
    {K::F8, "F8"},
    {K::F9, "F9"},
    {K::F10, "F10"},
    {K::F11, "F11"},
    {K::F12, "F12"},
};
// Adding or dropping a row stops the build until this count is changed with it.
static_assert(std::size(kRows) == 81);

// The name of each physical key, looked up by the key's number.
constexpr auto kByKey = [] {
  // Keys without a row keep an empty view, which ScriptKeyName takes to mean that there is no
  // name.
  std::array<std::string_view, gfx::kKeyCount> names{};
  for (const ScriptKey& row : kRows) names[static_cast<size_t>(row.Key)] = row.Name;
  return names;
}();

}  // namespace

std::span<const ScriptKey> ScriptKeys() { return kRows; }

std::optional<std::string_view> ScriptKeyName(gfx::Key key) {
  const auto at = static_cast<size_t>(key);
  // The range test comes first because the index operator does not check, and Key::Count must give
  // no name rather than read past the array.
  if (at >= kByKey.size() || kByKey[at].empty()) return std::nullopt;
  return kByKey[at];
}

std::optional<gfx::Key> ScriptKeyByName(std::string_view name) {
  // Compares whole names, case included: "BackSlash" finds its row and "Backslash" finds none.
  const auto* row = std::ranges::find(kRows, name, &ScriptKey::Name);
  if (row == std::end(kRows)) return std::nullopt;
  return row->Key;
}

}  // namespace tarvik::keys
