/*
 * Builds small bases on disk and checks how they are found, loaded, checked against their listing
 * and sorted into what players may get. The fixture moves the process into its own folder, so
 * relative targets such as "build/bases" resolve there. The working folder and the variable belong
 * to the whole process, so tests of this fixture cannot share a process at the same time. Tests
 * that need a damaged base first build a whole one, then edit its files or its listing.
 */
#include "model/base/base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/files/test_folder.h"
#include "model/basesrc/basesrc.h"
#include "support/bases.h"
#include "support/variable.h"

namespace tarvik::base {
namespace {

void setSetting(const char* value) { testsupport::SetVariable("SKARN_BASES_SRC", value); }

// Locate reads the working folder and SKARN_BASES_SRC; both are put back afterwards.
class Bases : public files::TestFolder {
 protected:
  // The old working folder is taken in the initializer, before the body moves to root().
  Bases() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(root());
    setSetting(nullptr);
  }
  // Runs before the TestFolder destructor, so the process has left root() by the time that part is
  // torn down.
  ~Bases() override {
    std::filesystem::current_path(previous_);
    setSetting(nullptr);
  }
  files::Path build(const files::Path& dir, std::string id = "demo") {
    auto built = testsupport::BaseBuilder(dir, std::move(id)).Content().Build();
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning a path cannot do.
    EXPECT_TRUE(built) << built.error().Text();
    return dir;
  }

 private:
  files::Path previous_;
};

TEST_F(Bases, SourcesFolderFollowsTheSetting) {
  EXPECT_EQ(basesrc::RootOf("r"), files::Path("r") / "build" / "bases-src");
  setSetting("src/here");
  EXPECT_EQ(basesrc::RootOf("r"), files::Path("r") / "src" / "here");
  // An absolute setting replaces "r" instead of being joined to it; "." goes, "x/.." cancels out
  // and the trailing slash is dropped.
  setSetting("/abs/./x/../y/");
  EXPECT_EQ(basesrc::RootOf("r"), files::Path("/abs/y"));
  EXPECT_EQ(basesrc::Dir("r", "a/b"), files::Path("/abs/y") / "a" / "b");
  setSetting("");
  EXPECT_EQ(basesrc::RootOf("."), files::Path("build") / "bases-src");
}

// Copies are added from a later place in the search to an earlier one and none is removed, so each
// new answer for tarvik/demo shows which place wins.
TEST_F(Bases, LocateTriesFolderSourcesBuiltAndBesideTheProgram) {
  build(root() / "build/bases/tarvik/demo");
  EXPECT_EQ(Locate("tarvik/demo", "/nowhere/skarnclient").value(),
            files::Path("build/bases") / "tarvik" / "demo");
  build(root() / "build/bases-src/tarvik/demo");
  EXPECT_EQ(Locate("tarvik/demo", "/nowhere/skarnclient").value(),
            files::Path("build") / "bases-src" / "tarvik" / "demo");
  build(root() / "app/bases/other");
  // Only the program's parent folder counts: app/skarnclient leads to app/bases/other.
  EXPECT_EQ(Locate("other", root() / "app/skarnclient").value(), root() / "app/bases/other");
  // A folder holding base.toml is itself the answer, even when its name is also an id.
  build(root() / "demo");
  // The answer is the relative target as given, not a path made absolute.
  EXPECT_EQ(Locate("demo", "/nowhere/p").value(), files::Path("demo"));
}

TEST_F(Bases, LocateFailures) {
  // Here base.toml is a folder, not a regular file, so "fake" is no base folder and Locate goes on
  // to treat it as an id.
  std::filesystem::create_directories(root() / "fake/base.toml");
  // The folders are named as the system writes paths: "build\\bases-src" on Windows.
  const std::string sources = files::ToUtf8(files::Path("build") / "bases-src");
  const std::string built = files::ToUtf8(files::Path("build") / "bases");
  EXPECT_EQ(Locate("fake", "/p").error().Text(), "base \"fake\" not found under " + sources + " nor " +
                                                     built +
                                                     " nor beside the program (make bases clones the bases)");
  EXPECT_EQ(Locate("Fake", "/p").error().Text(), "base \"Fake\": no base.toml there, and it is not an id");
}

TEST_F(Bases, OpenChecksDataFilesOnly) {
  const files::Path dir = build(root() / "b");
  // Builds again over the same folder, so that the listing also names one file of each class that
  // Open tells apart.
  testsupport::BaseBuilder(dir)
      .Content()
      .File("graphics/1.png", "png")
      .File("notes.md", "n")
      .File("tests/t.json", "t")
      .File("scripts/main.lua", "print()")
      .Build()
      .value();
  EXPECT_TRUE(Open(files::ToUtf8(dir), "/p"));
  put("b/graphics/1.png", "edited");
  put("b/notes.md", "edited");
  put("b/tests/t.json", "edited");
  EXPECT_TRUE(Open(files::ToUtf8(dir), "/p"));
  // "edited" has 6 bytes and "print()" 7, so the size alone shows the change and the file is not
  // hashed.
  put("b/scripts/main.lua", "edited");
  EXPECT_EQ(Open(files::ToUtf8(dir), "/p").error().Text(),
            "base: scripts/main.lua changed since the base was made (vexal validate tells all)");
  // Put back first, because Open stops at the first changed file and "scripts/" sorts before
  // "shared/"; otherwise the script would be reported again.
  put("b/scripts/main.lua", "print()");
  put("b/shared/anim.json", "{}");
  EXPECT_EQ(Open(files::ToUtf8(dir), "/p").error().Text(),
            "base: shared/anim.json changed since the base was made (vexal validate tells all)");
}

TEST_F(Bases, OpenJudgesListedSizesBeforeHashingAnything) {
  // A listing may claim any size; one past a JSON file's budget is refused from the listing
  // alone, before seconds of hashing (the file itself need not be that large).
  const files::Path dir = build(root() / "b");
  const files::Path listing = dir / "assets.manifest";
  std::string text = files::Read(listing).value();
  const size_t entry = text.find("\"shared/anim.json\"");
  ASSERT_NE(entry, std::string::npos) << text;
  // Searching from the entry's path finds that entry's own size, not one of an earlier file; the
  // sum points at its first digit.
  const size_t size = text.find("\"size\": ", entry) + std::string_view("\"size\": ").size();
  // Swaps just the run of digits for 2^40 bytes, which is 1048576 MiB. The real file stays as it
  // was, so a check against the disk would give the "changed" message instead.
  text.replace(size, text.find_first_not_of("0123456789", size) - size, "1099511627776");
  ASSERT_TRUE(files::WriteInPlace(listing, text));
  EXPECT_EQ(Open(files::ToUtf8(dir), "/p").error().Text(),
            "base: shared/anim.json: 1048576.0 MiB of JSON, over the budget of 64.0 MiB for one file");
}

TEST_F(Bases, DistributableAndPlayersCopy) {
  const files::Path dir = root() / "imp";
  testsupport::BaseBuilder(dir)
      .Assets("mode = \"import\"")
      .File("graphics/hand.png", "h")
      .File("graphics/made.png", "m")
      .File("server/data.json", "{}")
      .File("rules/a.toml", "")
      .Build()
      .value();
  Base b = Load(dir).value();
  // Changed in the loaded copy only; Distributable reads the listing in memory, not the disk.
  b.Files["graphics/hand.png"].Hand = true;
  EXPECT_TRUE(b.Distributable("graphics/hand.png"));
  EXPECT_FALSE(b.Distributable("graphics/made.png"));
  EXPECT_FALSE(b.Distributable("graphics/unlisted.png"));
  // Outside "import" mode the Hand mark is not looked at, so made.png passes, while the server
  // file below is still refused.
  b.Manifest.Assets.Mode = "bundled";
  EXPECT_TRUE(b.Distributable("graphics/made.png"));
  EXPECT_FALSE(b.Distributable("server/data.json"));
  EXPECT_FALSE(PlayersCopy(dir));
  std::filesystem::remove_all(dir / "rules");
  EXPECT_TRUE(PlayersCopy(dir));
}

TEST_F(Bases, LoadReportsTheFirstFailure) {
  // This folder has no listing either; the version error shows that the manifest is read first.
  put("x/base.toml", "id = \"x\"\n");
  EXPECT_EQ(Load(root() / "x").error().Text(), "base: base.toml: version \"\": want major.minor.patch");
  const files::Path dir = build(root() / "y");
  std::filesystem::remove(dir / "assets.manifest");
  auto loaded = Load(dir);
  ASSERT_FALSE(loaded);
  // The error kind must survive the text wrapped around it, so that callers can tell a missing
  // listing from a bad one.
  EXPECT_TRUE(loaded.error().Is(kNotFound));
}

}  // namespace
}  // namespace tarvik::base
