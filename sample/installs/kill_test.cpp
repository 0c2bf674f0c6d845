// A driver process installing an update takes SIGKILL at each stage boundary and at random byte
// counts, or runs out of disk; the former install stays whole, no temporary is ever taken for
// content, and the next run fetches only what had not arrived whole.
#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <sstream>

#include "foundation/files/test_folder.h"
#include "online/resource/chunks.h"
#include "platform/os/process.h"
#include "sample/installs/served.h"
#include "support/bases.h"

namespace tarvik::standin {
namespace {

// The parts of a driver's progress line that the kill conditions look at; the two file counts are
// read past.
struct Report {
  std::string stage;
  int64_t bytesDone = 0;
  int64_t bytes = 0;
};

class KillTest : public files::TestFolder {
 protected:
  // The fill letter names the folders and fills both large files, so each letter used in a test
  // gives a new base with new large content. The two small scripts stay the same, and may already
  // be cached after an earlier install.
  Content build(char fill) {
    const std::string name = std::string(1, fill);
    auto base = testsupport::BaseBuilder(root() / ("served-" + name))
                    .Content()
                    .File("client/main.lua", "print(1)")
                    .File("shared/big.json", "\"" + std::string(30 * resource::kChunkBytes, fill) + "\"")
                    .File("shared/other.json", "\"" + std::string(3 * resource::kChunkBytes, fill) + "\"")
                    .Build();
    auto mod = testsupport::ModBuilder(root() / ("mod-" + name) / "m", "m")
                   .File("client/main.lua", "print(2)")
                   .Build();
    EXPECT_TRUE(base && mod);
    return contentOf(*base, {*mod});
  }
  void SetUp() override {
    Options options;
    options.Folder = root() / "server";
    options.Content = build('a');
    auto server = Server::Start(std::move(options), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
  }

  // Here killed means that a condition matched and Kill() was called; how the process really ended
  // is in exit.
  struct Run {
    os::Exit exit;
    std::string err;
    bool killed = false;
  };
  // Runs the driver; `kill` sees each report and says when to end it.
  Run drive(const std::function<bool(const Report&)>& kill = {}, std::vector<std::string> extra = {}) {
    // Guards the text, the flag and the child pointer, which the output sinks share with this
    // function. These are declared before the child is started, so they outlive it when the
    // function returns.
    std::mutex mutex;
    std::string pending;
    bool killed = false;
    os::Child* child = nullptr;
    std::vector<std::string> args = {server_->Address(), files::ToUtf8(lib_.Dir)};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string err;
    auto started = os::Child::Start(os::Command{
        .program = INSTALL_DRIVER,
        .args = args,
        .output = os::Redirect::Sink([&](std::string_view bytes) {
          std::scoped_lock lock(mutex);
          pending += bytes;
          size_t end;
          // A piece of output may end in the middle of a line; the unfinished rest stays in
          // pending until its newline comes.
          while ((end = pending.find('\n')) != std::string::npos) {
            std::istringstream line(pending.substr(0, end));
            pending.erase(0, end + 1);
            Report report;
            int64_t ignored;
            // The driver's last line, "done" and a folder, has no counts: reading the first number
            // fails and both byte counts stay 0.
            line >> report.stage >> ignored >> ignored >> report.bytesDone >> report.bytes;
            // Reports can arrive before Start has returned and child is set. Such a report cannot
            // kill, but a later one that matches still does.
            if (!killed && kill && child && kill(report)) {
              killed = true;
              child->Kill();
            }
          }
        }),
        .error = os::Redirect::Sink([&](std::string_view bytes) {
          std::scoped_lock lock(mutex);
          err += bytes;
        }),
    });
    EXPECT_TRUE(started) << started.error().Text();
    {
      std::scoped_lock lock(mutex);
      child = &*started;
    }
    Run out;
    out.exit = started->Wait();
    std::scoped_lock lock(mutex);
    out.err = err;
    out.killed = killed;
    // Cleared under the lock, so that no sink can reach the child while it is being destroyed.
    child = nullptr;
    return out;
  }
  // Bytes of the served files whose content the cache lacks.
  int64_t missing() const {
    int64_t out = 0;
    for (const auto& file : server_->Serving().Files) {
      // Counts whole files only: one that had partly arrived is not in the cache under its hash
      // and so adds its full size.
      if (!lib_.Cache().Has(resource::HashOf(file.Bytes))) out += int64_t(file.Bytes.size());
    }
    return out;
  }

  clock::SystemWall wall_;
  std::unique_ptr<Server> server_;
  install::Library lib_{.Dir = root() / "library"};
};

TEST_F(KillTest, AKilledUpdateLeavesTheOldInstallAndTheNextRunFetchesOnlyTheRest) {
  ASSERT_TRUE(drive().exit.Success());
  expectWholeInstall(lib_, "standin");
  const install::Installed old = lib_.Server("standin").first;

  // The fixed seed gives the same four shares on every run with the same standard library, so a
  // failure can be repeated.
  std::mt19937 random(20261229);
  std::vector<std::function<bool(const Report&)>> kills = {
      [](const Report& r) { return r.stage == "files"; },  // the first report of the files stage
      [](const Report& r) { return r.stage == "place"; },  // the boundary into placing
      [](const Report& r) { return r.stage == "place" && r.bytesDone > 0; },
  };
  for (int i = 0; i < 4; ++i) {
    const double share = std::uniform_real_distribution<double>(0.05, 0.95)(random);
    kills.push_back([share](const Report& r) {
      // With a share of 0.5 and 540000 bytes in all, the first report at 270000 or more kills. The
      // test for bytes above 0 matters because 0 of 0 would otherwise match at once.
      return r.stage == "files" && r.bytes > 0 && double(r.bytesDone) >= share * double(r.bytes);
    });
  }
  size_t killedRuns = 0;
  // The last install known to have completed; a killed run must leave the record equal to it.
  install::Installed remembered = old;
  for (size_t k = 0; k < kills.size(); ++k) {
    server_->Restart(build(char('b' + k)));  // an update, with everything to fetch
    const Run run = drive(kills[k]);
    killedRuns += run.killed;
    expectWholeInstall(lib_, "standin");
    expectSoundCache(lib_.Cache());
    if (run.killed) {
      EXPECT_EQ(run.exit.signal, 9) << k;
      EXPECT_EQ(lib_.Server("standin").first, remembered) << k;
    }
    // Both numbers are taken between the two runs: after the restart and the killed run, but
    // before the next run fills the cache. Their comparison below is exact, so refetching even one
    // cached file fails it.
    const int64_t before = server_->Contents().ChunkBytes;
    const int64_t lacking = missing();
    const Run next = drive();
    ASSERT_TRUE(next.exit.Success()) << k << ": " << next.err;
    EXPECT_EQ(server_->Contents().ChunkBytes - before, lacking) << k;
    expectWholeInstall(lib_, "standin");
    EXPECT_NE(lib_.Server("standin").first.Hash, remembered.Hash) << k;
    remembered = lib_.Server("standin").first;
  }
  // A kill that comes when the little left to do is done already is allowed once.
  EXPECT_GE(killedRuns + 1, kills.size());
}

TEST_F(KillTest, AFullDiskFailsTheUpdateCleanlyAndTheNextRunCompletes) {
  ASSERT_TRUE(drive().exit.Success());
  const auto [old, whole] = lib_.Server("standin");
  server_->Restart(build('c'));
  // big.json is 30 x 16384 + 2 = 491522 bytes and cannot be written under this limit, while
  // other.json, at 49154, fits. The driver ignores the signal for oversized writes, so the failure
  // shows as exit code 1 with an error text and no signal.
  const Run full = drive({}, {"100000"});
  EXPECT_EQ(full.exit.code, 1) << full.exit.Text() << " " << full.err;
  EXPECT_EQ(full.exit.signal, 0);
  EXPECT_NE(full.err.find("file too large"), std::string::npos) << full.err;
  expectWholeInstall(lib_, "standin");
  EXPECT_EQ(lib_.Server("standin").first, old);
  expectSoundCache(lib_.Cache());

  const int64_t before = server_->Contents().ChunkBytes;
  // Measured after the failed run, so whatever that run managed to store whole is not expected
  // again.
  const int64_t lacking = missing();
  ASSERT_TRUE(drive().exit.Success());
  EXPECT_EQ(server_->Contents().ChunkBytes - before, lacking);
  EXPECT_NE(lib_.Server("standin").first.Hash, old.Hash);
}

}  // namespace
}  // namespace tarvik::standin
