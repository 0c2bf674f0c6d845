// What the helper remembers between runs: records added at the end of a file that reads, and a
// file that does not read written again whole.
#include "creator/gitremote/state.h"

#include <gtest/gtest.h>

#include "foundation/files/test_folder.h"

namespace tarvik::gitremote {
namespace {

// An id of one repeated character: 64 long for versions and SHA-256 sums, 40 for commits and
// blobs. The character must be a lowercase hexadecimal digit, or Load refuses the record.
std::string id(char c, size_t size) { return std::string(size, c); }

class StateTest : public files::TestFolder {
 protected:
  files::Path file() const { return root() / "tarvik" / "ana.juego"; }
  std::string bytes() const { return files::Read(file()).value_or(""); }
};

TEST_F(StateTest, ARunAddsItsRecordsAtTheEndOfTheFile) {
  // There is no file yet, so this state starts empty and its Save takes the whole-file path, which
  // also makes the "tarvik" folder.
  State first = State::Load(file());
  first.AddVersion(id('1', 64), id('a', 40));
  first.AddBlob(id('b', 40), {id('2', 64), 15});
  ASSERT_TRUE(first.Save(file()));
  const std::string written = bytes();

  State second = State::Load(file());
  EXPECT_EQ(second.CommitOfVersion, first.CommitOfVersion);
  // BlobFacts has no equality operator, so the blobs are compared through the reverse map, whose
  // values are plain strings.
  EXPECT_EQ(second.BlobOfSha256, first.BlobOfSha256);
  second.AddBlob(id('b', 40), {id('2', 64), 15});  // known already: nothing to add
  ASSERT_TRUE(second.Save(file()));
  EXPECT_EQ(bytes(), written);

  second.AddVersion(id('3', 64), id('c', 40));
  second.AddBlob(id('d', 40), {id('4', 64), 7});
  ASSERT_TRUE(second.Save(file()));
  EXPECT_TRUE(bytes().starts_with(written)) << bytes();
  EXPECT_EQ(bytes().size(), written.size() + 2 + 64 + 1 + 40 + 1 + 2 + 40 + 1 + 64 + 1 + 2);

  const State third = State::Load(file());
  EXPECT_EQ(third.CommitOfVersion, second.CommitOfVersion);
  EXPECT_EQ(third.VersionOfCommit, second.VersionOfCommit);
  EXPECT_EQ(third.Blobs.at(id('d', 40)).Size, 7);
  EXPECT_EQ(third.BlobOfSha256, second.BlobOfSha256);
}

TEST_F(StateTest, AFileThatDoesNotReadIsWrittenAgainWhole) {
  const std::string header = "tarvik-remote 1\n";
  const std::string version = "v " + id('1', 64) + " " + id('a', 40) + "\n";
  // Each case stops Load at a different point: a line without its line feed, an empty word between
  // two spaces, another header, and no header at all.
  const std::string unreadable[] = {
      header + version.substr(0, 30),                           // cut short
      header + "v " + id('1', 64) + "  " + id('a', 40) + "\n",  // not as written
      "tarvik-remote 2\n" + version,
      "",
  };
  for (const std::string& damaged : unreadable) {
    SCOPED_TRACE(damaged);
    ASSERT_TRUE(files::MakeFolders(file().parent_path()));
    ASSERT_TRUE(files::WriteInPlace(file(), damaged));
    State state = State::Load(file());
    EXPECT_TRUE(state.CommitOfVersion.empty());
    // The record added is the one the damaged texts were built from, so every case must end with
    // the same bytes.
    state.AddVersion(id('1', 64), id('a', 40));
    ASSERT_TRUE(state.Save(file()));
    EXPECT_EQ(bytes(), header + version);
  }
}

TEST_F(StateTest, AnAdditionCutShortKeepsTheRecordsBeforeIt) {
  const std::string header = "tarvik-remote 1\n";
  const std::string kept = "v " + id('1', 64) + " " + id('a', 40) + "\n";
  // This lacks both the size and the line feed. The missing line feed is what makes Load keep the
  // earlier record; a complete line without a size would discard everything.
  const std::string cut = "b " + id('b', 40) + " " + id('2', 64);
  ASSERT_TRUE(files::MakeFolders(file().parent_path()));
  ASSERT_TRUE(files::WriteInPlace(file(), header + kept + cut));
  State state = State::Load(file());
  EXPECT_EQ(state.CommitOfVersion.at(id('1', 64)), id('a', 40));
  EXPECT_TRUE(state.Blobs.empty());
  // Nothing was added since Load, yet this Save must write: the torn line left inFile_ false, so
  // the early return for an empty queue is not reached.
  ASSERT_TRUE(state.Save(file()));
  EXPECT_EQ(bytes(), header + kept) << "written again whole, without the torn line";
}

}  // namespace
}  // namespace tarvik::gitremote
