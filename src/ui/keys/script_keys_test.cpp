/*
 * Checks the script key table in both directions, then a sample of keys and names, including ones
 * that must have no answer.
 */
#include "ui/keys/script_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvik::keys {
namespace {

TEST(ScriptKeys, NameEightyOneKeysInTheScriptsOwnWords) {
  EXPECT_EQ(ScriptKeys().size(), 81u);
  // Sets drop duplicates, so reaching 81 in both proves that no name and no key is used twice.
  std::set<std::string_view> names;
  std::set<gfx::Key> keys;
  for (const ScriptKey& row : ScriptKeys()) {
    names.insert(row.Name);
    keys.insert(row.Key);
    // Each row must survive the trip from key to name and back, which ties the array lookup to the
    // table search.
    EXPECT_EQ(ScriptKeyName(row.Key), row.Name);
    EXPECT_EQ(ScriptKeyByName(row.Name), row.Key);
  }
  EXPECT_EQ(names.size(), 81u);
  EXPECT_EQ(keys.size(), 81u);

  // The rows with nullopt cover real keys that have no script name, as well as Unknown and Count,
  // which test the ends of the lookup.
  const struct {
    gfx::Key key;
    std::optional<std::string_view> name;
  } cases[] = {
      {gfx::Key::Return, "Return"},
      {gfx::Key::Zero, "Zero"},
      {gfx::Key::Nine, "Nine"},
      {gfx::Key::LeftShift, "LeftShift"},
      {gfx::Key::Backslash, "BackSlash"},
      {gfx::Key::Equals, "Equals"},
      {gfx::Key::KeypadEnter, "KeypadEnter"},
      {gfx::Key::F12, "F12"},
      {gfx::Key::Q, "Q"},
      {gfx::Key::F13, std::nullopt},
      {gfx::Key::Keypad5, std::nullopt},
      {gfx::Key::CapsLock, std::nullopt},
      {gfx::Key::LeftSuper, std::nullopt},
      {gfx::Key::Unknown, std::nullopt},
      {gfx::Key::Count, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptKeyName(c.key), c.name) << gfx::KeyName(c.key);
  // The key files' names are other words.
  for (std::string_view name : {"Enter", "Digit0", "ShiftLeft", "Backslash"})
    EXPECT_EQ(ScriptKeyByName(name), std::nullopt) << name;
}

}  // namespace
}  // namespace tarvik::keys
