// A writer process killed at random moments during direct writes, then run on: every file is
// whole, old or new, the listing still reads, and the history's records written after the kill
// all decode, with rising ids.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "creator/studio/workspace.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "model/base/listing.h"
#include "support/bases.h"

namespace tarvik::studio {
namespace {

constexpr std::array<std::string_view, 3> kPaths = {"rules/a.toml", "rules/b.toml", "text/es.toml"};

// Version n of a file: large enough that a write takes a while, recognisable when whole.
std::string version(std::string_view path, int64_t n) {
  return fmt::format("# {}\nn = {}\n# {}\n[notices.fin]\ntext = \"fin\"\n", path, n,
                     std::string(96 << 10, 'x'));
}

bool whole(std::string_view path, std::string_view bytes) {
  const size_t at = bytes.find("\nn = ");
  if (at == std::string_view::npos) return false;
  const int64_t n = std::atoll(std::string(bytes.substr(at + 5, 12)).c_str());
  return bytes == version(path, n);
}

class KillTest : public files::TestFolder {
 protected:
  Workspace space() const {
    Workspace w;
    w.Dir = root() / "base";
    w.State = root() / "state";
    w.Direct = true;
    w.Check = [](std::string_view, std::string_view) { return std::vector<Problem>{}; };
    return w;
  }
  // One round of writes to every file, each from what is there now.
  static Result<void> round(const Workspace& w, int64_t n) {
    for (const std::string_view path : kPaths) {
      TRY(const Contents now, w.Read(path));
      const std::string expected = now.Bytes ? Sum(*now.Bytes) : std::string();
      TRY_VOID(w.Write("CREAR SERVIDOR", path, version(path, n), expected));
    }
    return {};
  }
};

TEST_F(KillTest, AKilledWriterLeavesEveryFileWholeAndTheHistoryGoesOn) {
  // A long listing, so that a kill often lands while it is written.
  testsupport::BaseBuilder builder(root() / "base");
  for (int i = 0; i < 500; ++i) builder.File(fmt::format("shared/extra/{}.json", i), "{}");
  auto made = builder.Content().Build();
  ASSERT_TRUE(made) << made.error().Text();
  const Workspace w = space();
  ASSERT_TRUE(round(w, 0));
  std::mt19937 random(20260304);
  int64_t n = 1;
  for (int kill = 0; kill < 25; ++kill) {
    const pid_t child = fork();
    if (child == 0) {
      for (int64_t i = n;; ++i) {
        if (!round(w, i)) _exit(2);
      }
    }
    usleep(std::uniform_int_distribution<useconds_t>(200, 20'000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed: " << status;

    for (const std::string_view path : kPaths) {
      const auto bytes = files::Read(root() / "base" / path);
      ASSERT_TRUE(bytes) << path;
      EXPECT_TRUE(whole(path, *bytes)) << path << " torn after kill " << kill;
    }
    const auto listing = base::ReadFiles(root() / "base" / "assets.manifest");
    ASSERT_TRUE(listing) << listing.error().Text();

    const int64_t lastBefore = LastID(w.State).value();
    n += 1000;
    const auto ran = round(w, n);
    ASSERT_TRUE(ran) << ran.error().Text();
    const std::vector<Change> changes = Changes(w.State).value();
    ASSERT_GE(changes.size(), 3u);
    for (size_t i = 1; i < changes.size(); ++i) ASSERT_LT(changes[i - 1].ID, changes[i].ID) << "ids rise";
    EXPECT_EQ(changes.back().ID, lastBefore + 3) << "the three records after the kill decode";
    EXPECT_EQ(changes[changes.size() - 3].ID, lastBefore + 1);
  }
  // Run on, the base is whole again: the listing matches the disk, and the next writer of each
  // folder took away the temporaries the killed one left. (A blob folder that is never written
  // again keeps its dead temporary: it lies in the state folder, which no listing covers.)
  const auto listing = base::ReadFiles(root() / "base" / "assets.manifest");
  ASSERT_TRUE(listing);
  EXPECT_EQ(base::Verify(*listing, root() / "base"), std::vector<std::string>{});
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root() / "base")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".studio-")) << entry.path();
  }
}

// A file rewritten in place keeps its inode and may be seen, or left, half written; one renamed
// into place gets a new one. Every file a direct write changes is of the second kind.
TEST_F(KillTest, EveryChangedFileIsRenamedIntoPlace) {
  auto made = testsupport::BaseBuilder(root() / "base").Content().Build();
  ASSERT_TRUE(made) << made.error().Text();
  const Workspace w = space();
  ASSERT_TRUE(round(w, 0));
  const auto inode = [&](std::string_view relative) {
    struct stat facts{};
    EXPECT_EQ(::stat((root() / relative).c_str(), &facts), 0) << relative;
    return facts.st_ino;
  };
  const std::vector<std::string> watched = {"base/assets.manifest", "base/rules/a.toml", "base/text/es.toml",
                                            "state/history.jsonl"};
  std::map<std::string, ino_t> before;
  for (const std::string& file : watched) before[file] = inode(file);
  ASSERT_TRUE(round(w, 1));
  EXPECT_NE(inode("base/assets.manifest"), before["base/assets.manifest"]);
  EXPECT_NE(inode("base/rules/a.toml"), before["base/rules/a.toml"]);
  EXPECT_NE(inode("base/text/es.toml"), before["base/text/es.toml"]);
  EXPECT_EQ(inode("state/history.jsonl"), before["state/history.jsonl"]) << "the history is only appended to";
}

}  // namespace
}  // namespace tarvik::studio
