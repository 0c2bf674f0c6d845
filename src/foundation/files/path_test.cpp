/*
 * Pins the text rules for names with tables of inputs and expected results; the paths used are
 * only compared, so nothing has to exist on the disk.
 */
#include "foundation/files/path.h"

#include <gtest/gtest.h>

namespace tarvik::files {
namespace {

TEST(CleanSlash, FoldsDotsAndSlashes) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"", "."},
      {".", "."},
      {"a/b/c", "a/b/c"},
      {"a//b", "a/b"},
      {"a/./b/", "a/b"},
      {"a/b/../c", "a/c"},
      {"a/../..", ".."},
      {"../../a", "../../a"},
      {"/../a", "/a"},
      {"/", "/"},
      {"a/b/../../..", ".."},
      {"./a", "a"},
      {"//a///b//", "/a/b"},
      {"a/../b/../c", "c"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(CleanSlash(in), out) << in;
}

TEST(CheckName, AcceptsOnlyStrictRelativeNames) {
  for (const std::string_view good : {".", "a", "a/b.png", "@pkg/react/init.lua", "a b/c"}) {
    EXPECT_TRUE(CheckName("open", good).has_value()) << good;
  }
  for (const std::string_view bad : {"", "/a", "a/", "a//b", "./a", "a/.", "..", "a/../b", "a\\b", "c:x"}) {
    const auto checked = CheckName("open", bad);
    ASSERT_FALSE(checked.has_value()) << bad;
    EXPECT_TRUE(checked.error().Is(kBadName));
    EXPECT_EQ(checked.error().Text(), fmt::format("open {}: invalid argument", bad));
  }
  // A NUL would cut the name short where the system reads it.
  EXPECT_TRUE(CheckName("open", std::string_view("a.png\0../x", 10)).error().Is(kBadName));
}

TEST(SafeJoin, KeepsTheRootForEveryName) {
  const Path root = "/srv/game";
  EXPECT_EQ(SafeJoin(root, "maps/1.map").value(), root / "maps" / "1.map");
  EXPECT_EQ(SafeJoin(root, "./maps//1.map").value(), root / "maps" / "1.map");
  EXPECT_EQ(SafeJoin(root, "a/../b").value(), root / "b");
  EXPECT_EQ(SafeJoin(root, "").value(), root);
  // The last two are refused for their ":" and "\" before any cleaning; the others only once the
  // cleaned name is absolute or starts with "..".
  for (const std::string_view bad : {"/etc/passwd", "..", "../x", "a/../../x", "C:/x", "a\\..\\..\\x"}) {
    const auto joined = SafeJoin(root, bad);
    ASSERT_FALSE(joined.has_value()) << bad;
    EXPECT_TRUE(joined.error().Is(kBadName)) << bad;
  }
}

TEST(Utf8Paths, RoundTrip) {
  // The literal is split after \xb1 because a hex escape takes every hex digit that follows, and
  // the "a" of "and" is one.
  const std::string name =
      "caf\xc3\xa9/\xc3\xb1"
      "and\xc3\xba.png";
  EXPECT_EQ(ToUtf8(FromUtf8(name)), name);
  EXPECT_EQ(SlashText(FromUtf8("a") / FromUtf8("b")), "a/b");
}

}  // namespace
}  // namespace tarvik::files
