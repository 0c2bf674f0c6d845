/*
 * Checks the walk over a real folder and the access to files confined beneath a root. The walk
 * cases record what the visitor is given and compare the whole sequence, so order, types and
 * skipped folders are tested together. The confined cases place links and odd names below a "game"
 * folder and tell apart three failures: a bad name, a way out of the root, and a missing file.
 * Cases that need symbolic links skip themselves where the system makes none.
 */
#include "foundation/files/walk.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/files/confined.h"
#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

class WalkTest : public TestFolder {
 protected:
  // "relative:type" for each entry visited; folders named `skip` are not entered.
  std::vector<std::string> visit(const Path& from, std::string_view skip = "") {
    std::vector<std::string> seen;
    const auto walked = Walk(from, [&](const WalkEntry& entry) -> Result<WalkStep> {
      // Indexed by the value of FileType, so the words must stay in the order of its enumerators.
      static constexpr const char* kTypes[] = {"file", "folder", "link", "other"};
      seen.push_back(entry.Relative + ":" + kTypes[static_cast<int>(entry.Type)]);
      // Compares the last element only, so a folder of that name is skipped at any depth. An empty
      // `skip` enters everything.
      const bool skipped = !skip.empty() && entry.Full.filename() == skip;
      return skipped ? WalkStep::kSkipFolder : WalkStep::kContinue;
    });
    // The error text is asked for only on failure, as a successful result holds no error.
    EXPECT_TRUE(walked.has_value()) << (walked ? "" : walked.error().Text());
    return seen;
  }
};

TEST_F(WalkTest, GoesDepthFirstInNameOrder) {
  put("casa-2.json");
  put("casa/x.json");
  put("casa/a/b.json");
  put("b.txt");
  put("mods/m.json");
  // "mods" is reported but not entered, so "mods/m.json" is absent. "casa-2.json" follows all of
  // "casa" because names are compared folder by folder.
  EXPECT_EQ(visit(root(), "mods"),
            (std::vector<std::string>{".:folder", "b.txt:file", "casa:folder", "casa/a:folder",
                                      "casa/a/b.json:file", "casa/x.json:file", "casa-2.json:file",
                                      "mods:folder"}));
}

TEST_F(WalkTest, ReportsLinksWithoutFollowingThem) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  put("inside/f");
  std::filesystem::create_symlink(root() / "inside", root() / "alias");
  // "alias" stays a single entry; following it would list "f" a second time as "alias/f".
  EXPECT_EQ(visit(root()),
            (std::vector<std::string>{".:folder", "alias:link", "inside:folder", "inside/f:file"}));
  // The root is looked up as a link too, so a walk that starts at one reports it and ends there.
  EXPECT_EQ(visit(root() / "alias"), (std::vector<std::string>{".:link"}));
}

TEST_F(WalkTest, TellsEachEntrysFactsAsItsFolderListsThem) {
  put("a/b.txt", "12345");
  put("c", "1");
  std::map<std::string, FileInfo> seen;
  ASSERT_TRUE(Walk(root(), [&](const WalkEntry& entry) -> Result<WalkStep> {
    seen[entry.Relative] = entry.Info;
    EXPECT_EQ(entry.Info.Type, entry.Type) << entry.Relative;
    return WalkStep::kContinue;
  }));
  // The sizes differ, so facts attached to the wrong entry would show.
  EXPECT_EQ(seen.at("a/b.txt").Size, 5);
  EXPECT_EQ(seen.at("c").Size, 1);
  // The time from the folder's listing must equal the one a direct lookup gives, to the
  // nanosecond.
  EXPECT_EQ(seen.at("a/b.txt").ModifiedUnixNanos, LinkInfo(root() / "a/b.txt")->ModifiedUnixNanos);
  EXPECT_EQ(seen.at(".").Type, FileType::kFolder);
}

TEST_F(WalkTest, StopsAtTheVisitorsErrorAndAtAMissingRoot) {
  put("a");
  put("b");
  int calls = 0;
  const auto walked = Walk(root(), [&](const WalkEntry& entry) -> Result<WalkStep> {
    ++calls;
    if (entry.Relative == "a") return Fail(kInvalid, "stop at a");
    return WalkStep::kContinue;
  });
  EXPECT_TRUE(walked.error().Is(kInvalid));
  // One call for the root and one for "a"; "b" is never reached.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(Walk(root() / "none", [](const WalkEntry&) -> Result<WalkStep> { return WalkStep::kContinue; })
                  .error()
                  .Is(kNotFound));
}

using ConfinedTest = TestFolder;

TEST_F(ConfinedTest, ReadsBeneathTheRootAndFollowsLinksThatStayInside) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  put("game/maps/1.map", "map");
  // The target is relative to the folder that holds the link, so it leads to "game/maps/1.map" and
  // stays inside.
  std::filesystem::create_symlink("maps/1.map", root() / "game" / "first.map");
  const Path game = root() / "game";
  auto file = OpenBeneath(game, "maps/1.map");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(ReadAll(*file).value(), "map");
  auto linked = OpenBeneath(game, "first.map");
  ASSERT_TRUE(linked.has_value());
  EXPECT_EQ(ReadAll(*linked).value(), "map");
  EXPECT_EQ(InfoBeneath(game, "maps")->Type, FileType::kFolder);
  EXPECT_EQ(InfoBeneath(game, ".")->Type, FileType::kFolder);
  const auto listed = ListBeneath(game, ".");
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].Name, "first.map");
  // A listing names the link itself, although opening the same name reads the file behind it.
  EXPECT_EQ((*listed)[0].Type, FileType::kLink);
  EXPECT_EQ((*listed)[1].Name, "maps");
}

TEST_F(ConfinedTest, RefusesEveryWayOut) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  put("secret", "key");
  put("game/f", "");
  const Path game = root() / "game";
  std::filesystem::create_symlink(root() / "secret", game / "absolute");
  std::filesystem::create_symlink("../secret", game / "relative");
  // This link is crossed in the middle of "up/secret", so checking the last element alone would
  // not catch it.
  std::filesystem::create_symlink("..", game / "up");
  for (const std::string_view name : {"absolute", "relative", "up/secret"}) {
    const auto opened = OpenBeneath(game, name);
    ASSERT_FALSE(opened.has_value()) << name;
    EXPECT_TRUE(opened.error().Is(kOutside)) << name << ": " << opened.error().Text();
  }
  // These fail by their spelling, before any lookup: a step upwards, a leading "/", a trailing "/"
  // and a backslash.
  for (const std::string_view name : {"../secret", "/etc/passwd", "f/", "a\\b"}) {
    EXPECT_TRUE(OpenBeneath(game, name).error().Is(kBadName)) << name;
  }
  EXPECT_TRUE(OpenBeneath(game, "missing").error().Is(kNotFound));
  EXPECT_TRUE(OpenBeneath(root() / "no-root", "f").error().Is(kNotFound));
}

}  // namespace
}  // namespace tarvik::files
