// A real executable that replaces its own file and restarts, and the same killed at each stage
// boundary and at random byte counts: the program file always runs, old or new, and the next
// run completes the update.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "platform/os/process.h"
#include "platform/os/system_name.h"
#include "sample/artifacts/server_testing.h"
#include "sample/artifacts/store.h"

namespace tarvik::storestandin {
namespace {

using namespace std::chrono_literals;

class UpdatingProgramTest : public ServedFolder {
 protected:
  void SetUp() override {
    ServedFolder::SetUp();
    if (HasFatalFailure()) return;
    oldBytes = files::Read(files::FromUtf8(TARVIK_UPDATING_OLD)).value();
    newBytes = files::Read(files::FromUtf8(TARVIK_UPDATING_NEW)).value();
    PublishUpdate(*server, "cliente", TARVIK_PROBE_NEW_REVISION, "2026-02-01T00:00:00Z",
                  {{std::string(os::SystemName()), newBytes}});
    install();
  }
  void install() {
    std::filesystem::remove_all(root() / "app");
    std::filesystem::create_directories(root() / "app");
    ASSERT_TRUE(files::WriteInPlace(program(), oldBytes, files::Mode{0755}));
    std::filesystem::remove(report());
  }
  files::Path program() const { return root() / "app" / "skarnclient"; }
  files::Path report() const { return root() / "report"; }
  os::Command command() const {
    std::vector<std::string> environment;
    for (std::string& entry : os::Environment()) {
      if (!entry.starts_with("VEXAL_UPDATED=")) environment.push_back(std::move(entry));
    }
    return os::Command{
        .program = files::ToUtf8(program()),
        .args = {"--manifest", server->Url() + "/cliente/latest.json", "--report", files::ToUtf8(report())},
        .environment = environment,
        .output = os::Redirect::Pipe()};
  }
  // The revision the program file reports when run.
  std::string runs() const {
    auto out = os::Run({.program = files::ToUtf8(program()), .args = {"--version"}}, {.time = 10s});
    if (!out || !out->exit.Success()) return "<does not run>";
    std::string text = out->out;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  std::vector<std::string> lines(const files::Path& path) const {
    std::vector<std::string> out;
    std::string text = files::Read(path).value_or("");
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
  }
  // Waits until the report holds `count` lines, or 20 seconds.
  bool reported(size_t count) const {
    for (int i = 0; i < 400; ++i) {
      if (lines(report()).size() >= count) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  // The program file holds one whole program, and nothing beside it is taken for one.
  void wholeOldOrNew() const {
    const std::string bytes = files::Read(program()).value_or("");
    EXPECT_TRUE(bytes == oldBytes || bytes == newBytes) << bytes.size() << " bytes";
    const std::string revision = runs();
    EXPECT_TRUE(revision == TARVIK_PROBE_OLD_REVISION || revision == TARVIK_PROBE_NEW_REVISION) << revision;
    for (const auto& entry : std::filesystem::directory_iterator(root() / "app")) {
      const std::string name = files::ToUtf8(entry.path().filename());
      EXPECT_TRUE(name == "skarnclient" || name == "skarnclient.old" || name.starts_with(".vexal-update-"))
          << name;
    }
  }
  // Runs the program to its end; after an update, until the restarted version has reported.
  void completes() {
    const size_t before = lines(report()).size();
    auto out =
        os::Run({.program = command().program, .args = command().args, .environment = command().environment},
                {.time = 60s});
    ASSERT_TRUE(out) << out.error().Text();
    ASSERT_TRUE(out->exit.Success()) << out->out;
    if (out->out.find("restarting") != std::string::npos) {
      ASSERT_TRUE(reported(before + 2)) << out->out;
    }
    EXPECT_EQ(files::Read(program()).value(), newBytes);
    EXPECT_EQ(runs(), TARVIK_PROBE_NEW_REVISION);
  }

  std::string oldBytes;
  std::string newBytes;
};

TEST_F(UpdatingProgramTest, ReplacesItsOwnFileAndRestartsAsTheNewVersion) {
  ASSERT_NE(oldBytes, newBytes);
  completes();
  const auto said = lines(report());
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0], fmt::format("{} engine-old -", TARVIK_PROBE_OLD_REVISION));
  EXPECT_EQ(said[1], fmt::format("{} engine-new {}", TARVIK_PROBE_NEW_REVISION, TARVIK_PROBE_NEW_REVISION));
  // The new version cleaned up at its start: the old program set aside is gone.
  for (int i = 0; i < 100 && files::Exists(root() / "app" / "skarnclient.old"); ++i)
    std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(files::Exists(root() / "app" / "skarnclient.old"));
  // Up to date now: the next start installs nothing.
  auto again =
      os::Run({.program = command().program, .args = command().args, .environment = command().environment});
  ASSERT_TRUE(again);
  EXPECT_NE(again->out.find("stays: up to date"), std::string::npos) << again->out;
}

TEST_F(UpdatingProgramTest, KilledAtEachStageBoundaryTheProgramStillRunsAndTheNextRunUpdates) {
  for (const std::string stage : {"checking", "downloading", "installing", "restarting"}) {
    SCOPED_TRACE(stage);
    install();
    server->SetFault("cliente/skarnclient-" + std::string(os::SystemName()) + ".gz",
                     Fault::Slow(64 << 10, 5ms));
    auto child = os::Child::Start(command());
    ASSERT_TRUE(child) << child.error().Text();
    auto out = child->TakeOutput();
    std::string seen;
    uint8_t buffer[4096];
    while (seen.find(stage) == std::string::npos) {
      auto got = out->Read(buffer);
      if (!got) break;
      seen.append(reinterpret_cast<const char*>(buffer), *got);
    }
    child->Kill();
    child->Wait();
    ASSERT_NE(seen.find(stage), std::string::npos) << seen;
    wholeOldOrNew();
    server->Clear();
    completes();
  }
}

TEST_F(UpdatingProgramTest, KilledAtRandomByteCountsTheProgramStillRunsAndTheNextRunUpdates) {
  std::mt19937 random(std::random_device{}());
  const std::string packed = "cliente/skarnclient-" + std::string(os::SystemName()) + ".gz";
  const int64_t size = static_cast<int64_t>(server->Get(packed)->size());
  for (int round = 0; round < 6; ++round) {
    install();
    // 64 KiB each 10 ms; the kill comes when a random share of the file was sent.
    server->SetFault(packed, Fault::Slow(64 << 10, 10ms));
    const int64_t at = std::uniform_int_distribution<int64_t>(0, size)(random);
    SCOPED_TRACE(fmt::format("round {}, kill after {} of {} bytes", round, at, size));
    const int64_t before = server->Count(packed).Bytes;
    auto child = os::Child::Start(command());
    ASSERT_TRUE(child) << child.error().Text();
    for (int i = 0; i < 2000 && server->Count(packed).Bytes - before < at; ++i)
      std::this_thread::sleep_for(1ms);
    child->Kill();
    child->Wait();
    wholeOldOrNew();
    server->Clear();
    completes();
  }
}

TEST_F(UpdatingProgramTest, AFullDiskFailsTheUpdateAndLeavesTheProgramWhole) {
  // The program runs under a file-size limit far below its own size, SIGXFSZ ignored: every
  // write past the limit fails as on a full disk.
  os::Command limited = command();
  limited.args.insert(limited.args.begin(),
                      {"-c", "ulimit -f 256 && trap '' XFSZ && exec \"$0\" \"$@\"", limited.program});
  limited.program = "/bin/sh";
  limited.output = os::Redirect::Null();
  auto out = os::Run(limited, {.time = 60s});
  ASSERT_TRUE(out) << out.error().Text();
  EXPECT_EQ(out->exit.code, 2) << out->out;
  EXPECT_NE(out->out.find("failed: "), std::string::npos) << out->out;
  EXPECT_EQ(files::Read(program()).value(), oldBytes);
  for (const auto& entry : std::filesystem::directory_iterator(root() / "app"))
    EXPECT_EQ(entry.path().filename(), "skarnclient");
  completes();
}

}  // namespace
}  // namespace tarvik::storestandin
