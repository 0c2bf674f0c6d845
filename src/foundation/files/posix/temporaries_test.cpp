/*
 * Runs the file replacing and creating calls against real processes and threads, then compares the
 * names left in the folder with the set expected. Killed children supply temporaries whose process
 * id is dead, and hand-made files with nearly the same names show what the cleanup must leave
 * alone. The later tests turn to creating a file that must not exist yet, first in sequence and
 * then with threads racing for one path.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::files {
namespace {

class TemporariesTest : public TestFolder {
 protected:
  // Looks at the top level only, so a file put at "x/f" shows up as "x". The set makes comparisons
  // independent of the order in which the system lists entries.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(root())) out.insert(entry.path().filename());
    return out;
  }
  // A child that starts replacing the file and is killed before it renames: what an interrupted
  // save leaves. Returns the child's id, which no longer exists.
  int64_t killedWhileReplacing(const Path& path, std::string_view prefix = {}) const {
    const pid_t child = fork();
    if (child == 0) {
      auto writer =
          prefix.empty() ? ReplacingWriter::Create(path) : ReplacingWriter::Create(path, kFileMode, prefix);
      if (writer) (void)writer->Write(AsBytes("half"));
      // SIGKILL cannot be caught, so no destructor runs in the child and the writer gets no chance
      // to remove its temporary. The _exit below keeps the child from running on into the test
      // should the signal fail.
      raise(SIGKILL);
      _exit(1);
    }
    int status = 0;
    // Until it is waited for, a killed child stays a zombie whose id still counts as existing, so
    // the callers could not treat that id as dead.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    return child;
  }
};

TEST_F(TemporariesTest, TheNextReplaceRemovesTheTemporariesOfKilledWritersOnly) {
  const Path path = root() / "options.json";
  int64_t dead = 0;
  for (int i = 0; i < 3; ++i) {
    // No child gets as far as committing, so options.json does not appear in this loop and the
    // single name counted is the newest child's temporary.
    dead = killedWhileReplacing(path);
    EXPECT_EQ(names().size(), 1u) << "each writer removes the temporary of the one killed before it";
  }
  const std::string live = fmt::format("options.json.tmp-{}-7", getppid());
  const std::set<std::string> kept = {
      live,                                                    // a live process may still be writing
      fmt::format("options.json.tmp-{}-0", getpid()),          // this process's own
      fmt::format("options.json.tmp-{}", dead),                // not a temporary's name
      fmt::format("options.json.tmp-{}-1x", dead),             //
      fmt::format("options.jsonx.tmp-{}-0", dead),             // another file's
      fmt::format("other.json.tmp-{}-0", dead),                //
      fmt::format("options.json.tmp-{}-999999", dead) + "/f",  // a folder is never removed
  };
  for (const std::string& name : kept) put(name, "x");
  // The last child's temporary is still in the folder here. It is missing from the wanted set, so
  // the comparison below fails unless this call removes it.
  ASSERT_TRUE(WriteReplace(path, "{}").has_value());
  std::set<std::string> want = {"options.json"};
  // Cuts the folder entry down to what names() reports: "options.json.tmp-123-999999/f" becomes
  // "options.json.tmp-123-999999". A name without a slash stays whole, as find then gives npos.
  for (const std::string& name : kept) want.insert(name.substr(0, name.find('/')));
  EXPECT_EQ(names(), want);
  EXPECT_EQ(Read(path).value(), "{}");
}

TEST_F(TemporariesTest, ANamedTemporaryLiesInTheFolderAndItsDeadOnesGoWithTheNextOfThatName) {
  const Path path = root() / "history.jsonl";
  const int64_t dead = killedWhileReplacing(path, ".studio-");
  ASSERT_EQ(names().size(), 1u);
  EXPECT_TRUE(names().begin()->starts_with(fmt::format(".studio-{}-", dead))) << *names().begin();
  const std::set<std::string> kept = {
      ".studio-a1b2c3",                              // another program's temporary
      fmt::format(".other-{}-0", dead),              // another prefix
      fmt::format("history.jsonl.tmp-{}-0x", dead),  //
  };
  for (const std::string& name : kept) put(name, "x");
  auto writer = ReplacingWriter::Create(path, kFileMode, ".studio-");
  ASSERT_TRUE(writer.has_value()) << writer.error().Text();
  ASSERT_TRUE(writer->Write(AsBytes("{}\n")).has_value());
  ASSERT_TRUE(writer->Commit().has_value());
  std::set<std::string> want = kept;
  want.insert("history.jsonl");
  EXPECT_EQ(names(), want);
  EXPECT_EQ(Read(path).value(), "{}\n");
}

TEST_F(TemporariesTest, WriteNewNeverReplacesAndLeavesNoTemporary) {
  const Path path = root() / "keys" / "secret.key";
  ASSERT_TRUE(MakeFolders(path.parent_path()).has_value());
  EXPECT_TRUE(WriteNew(path, "first\n", kPrivateFileMode).value());
  EXPECT_FALSE(WriteNew(path, "second\n", kPrivateFileMode).value());
  EXPECT_EQ(Read(path).value(), "first\n");
  EXPECT_EQ(Info(path)->ModeBits, 0600u);
  // Counted by hand because names() lists the root, where only the folder "keys" would be seen.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
    ++entries;
  EXPECT_EQ(entries, 1);
  const auto missing = WriteNew(root() / "none" / "secret.key", "x");
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().Is(kNotFound)) << missing.error().Text();
}

TEST_F(TemporariesTest, OfManyWritersAtOnceOneWinsAndEveryReaderSeesItWhole) {
  const Path path = root() / "secret.key";
  constexpr int kWriters = 8;
  // The -1 marks a thread whose WriteNew failed, so that an error is counted neither as a win nor
  // as a loss. The elements are int because threads write neighbouring ones at once, which the
  // packed bits of vector<bool> would not allow.
  std::vector<int> won(kWriters, -1);
  std::vector<std::string> seen(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      // Each thread writes its own letter, 4000 times and a newline, so a mixed or cut text would
      // differ from the winner's 4001 bytes.
      const std::string mine = std::string(4000, static_cast<char>('a' + i)) + "\n";
      auto made = WriteNew(path, mine);
      if (!made) return;
      won[i] = *made ? 1 : 0;
      // Losers read as soon as they are refused, so the file has to be complete from the moment
      // its name exists.
      seen[i] = Read(path).value_or("");
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(std::count(won.begin(), won.end(), 1), 1);
  EXPECT_EQ(std::count(won.begin(), won.end(), 0), kWriters - 1);
  const std::string winner = Read(path).value();
  EXPECT_EQ(winner.size(), 4001u);
  for (const std::string& s : seen) EXPECT_EQ(s, winner);
  EXPECT_EQ(names(), std::set<std::string>{"secret.key"});
}

}  // namespace
}  // namespace tarvik::files
