/*
 * Builds small bases in a test folder, damages some of them on disk and compares the exact problem
 * lines. Damage done after build() is what makes files and listing differ, because the Base keeps
 * what Load read before it. The cases also fix the order of the lines and which checks are
 * skipped.
 */
#include "model/base/verify.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/test_folder.h"
#include "support/bases.h"

namespace tarvik::base {
namespace {

// Doubled braces are literal ones in a format string. npcs(2) gives {"items": {"1": {}}, "npcs":
// {"1": {}, "2": {}}}: one item and ids counted from 1.
std::string npcs(int count) {
  std::string table;
  for (int i = 1; i <= count; ++i) table += fmt::format("{}\"{}\": {{}}", i == 1 ? "" : ", ", i);
  return fmt::format(R"({{"items": {{"1": {{}}}}, "npcs": {{{}}}}})", table);
}

class Verifying : public files::TestFolder {
 protected:
  Base build(const testsupport::BaseBuilder& builder) {
    auto dir = builder.Build();
    EXPECT_TRUE(dir) << dir.error().Text();
    return Load(*dir).value();
  }
};

TEST_F(Verifying, CountsTheContent) {
  const Base b = build(testsupport::BaseBuilder(root() / "b")
                           .Content()
                           .File("server/data.json", npcs(9))
                           .File("server/maps/1.json", "{}"));
  // The data has no spells or quests, yet both names must be present with 0, because the server
  // folder exists.
  EXPECT_EQ(Counts(b.Dir).value(),
            (std::map<std::string, int64_t>{
                {"maps", 2}, {"grh", 2}, {"items", 1}, {"npcs", 9}, {"spells", 0}, {"quests", 0}}));
  // Without the server folder the four server names must vanish, not drop to 0.
  std::filesystem::remove_all(b.Dir / "server");
  EXPECT_EQ(Counts(b.Dir).value(), (std::map<std::string, int64_t>{{"maps", 2}, {"grh", 2}}));
}

TEST_F(Verifying, APlayersCopyWithCountsThatDiffer) {
  const Base b = build(testsupport::BaseBuilder(root() / "b")
                           .Content()
                           .File("server/data.json", npcs(9))
                           .File("server/maps/1.json", "{}")
                           .Tables("[assets.expect]\nnpcs = 10\nmaps = 2\nquests = 0"));
  // Written after the base was loaded, so the listing does not know it. The counts for maps and
  // quests agree and give no line; only npcs does, with 9 against 10.
  put("b/shared/extra.json", "{}");
  EXPECT_EQ(Verify(b), (std::vector<std::string>{"count npcs: 9, want 10", "not listed: shared/extra.json"}));
}

TEST_F(Verifying, RulesProblemsAreOneLine) {
  const Base b = build(testsupport::BaseBuilder(root() / "b").Content().File("rules/combat.toml", ""));
  const std::vector<std::string> problems = Verify(b);
  ASSERT_EQ(problems.size(), 1u);
  // The schema is loaded first, so its failure ends CheckRules before the rules are read, and one
  // line is left.
  EXPECT_TRUE(problems[0].starts_with("schema: ")) << problems[0];
}

TEST_F(Verifying, NoExpectedCountsLoadsNoContent) {
  // The broken animation file must go unnoticed: no counts are expected, so nothing loads the
  // content.
  const Base b = build(testsupport::BaseBuilder(root() / "b").File("shared/anim.json", "broken"));
  EXPECT_EQ(Verify(b), (std::vector<std::string>{}));
}

TEST_F(Verifying, AContentFailureComesLastUnsorted) {
  const Base b = build(testsupport::BaseBuilder(root() / "b")
                           .File("shared/anim.json", "broken")
                           .File("shared/z.json", "z")
                           .File("shared/a.json", "a")
                           .File("rules/combat.toml", "")
                           .Tables("[assets.expect]\nmaps = 1"));
  // Both edits come after the load, so one file differs from its listed hash and another is
  // missing.
  put("b/shared/z.json", "changed");
  std::filesystem::remove(b.Dir / "shared/a.json");
  const std::vector<std::string> problems = Verify(b);
  // A scan the caller already made gives the same problems without hashing the files again.
  const auto scanned = Scan(b.Dir);
  ASSERT_TRUE(scanned);
  EXPECT_EQ(Verify(b, *scanned), problems);
  ASSERT_EQ(problems.size(), 4u);
  // "missing" stands before "changed", which sorting would reverse: the failed count returns
  // before the sort, so the lines keep the order in which they were gathered.
  EXPECT_EQ(problems[0], "missing: shared/a.json");
  EXPECT_EQ(problems[1], "changed: shared/z.json");
  EXPECT_TRUE(problems[2].starts_with("schema: ")) << problems[2];
  EXPECT_TRUE(problems[3].starts_with("content: ")) << problems[3];
}

}  // namespace
}  // namespace tarvik::base
