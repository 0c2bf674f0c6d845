// The launcher updating itself, as a player meets it: a build that knows its revision finds a
// newer version in the update manifest, shows the update screen, puts the new program in its
// own file's place and starts it once with the version it installed; the new version stays on
// its next start. A launcher killed in the middle of the download leaves the old program whole,
// and it starts.
#include <csignal>

#include "tests/e2e/launcher_fixture.h"

namespace tarvik::e2e {
namespace {

class LauncherRoadUpdates : public StampedLauncher {
 public:
  void SetUp() override {
    StampedLauncher::SetUp();
    if (HasFatalFailure()) return;
    publishUpdate();
    updates_ = true;
  }

  std::vector<std::string> updateFrom() const {
    return {"--update-url", store_->Url() + "/cliente/latest.json"};
  }

  // How often the launcher's log says that the build of the revision looked for an update and
  // stayed with itself.
  int staysOf(std::string_view revision) const {
    std::istringstream log(files::Read(root() / "config" / "client.log").value_or(""));
    const std::string mark = fmt::format("({})", revision);
    int n = 0;
    for (std::string line; std::getline(log, line);)
      n += line.find("update: ") != std::string::npos && line.ends_with(mark) ? 1 : 0;
    return n;
  }

  // The version line of the program in the launcher's folder.
  std::string versionLine() {
    auto child = os::Child::Start({.program = program_,
                                   .args = {"--version"},
                                   .output = os::Redirect::AppendTo(files::ToUtf8(root() / "version")),
                                   .error = os::Redirect::AppendTo(files::ToUtf8(root() / "err"))});
    if (!child) return child.error().Text();
    const os::Exit exit = child->Wait();
    std::string line = files::Read(root() / "version").value_or("");
    (void)files::Remove(root() / "version");
    return exit.code == 0 ? line : fmt::format("exit {}: {}", exit.code, line);
  }

  // Ends the launcher that runs from the folder by Escape on its log-in screen.
  void quitRestarted(int pid) {
    display_->MoveTo(512, 300);
    display_->Tap("Escape");
    EXPECT_TRUE(Eventually([pid] { return !Running(pid); })) << said();
  }
};

TEST_F(LauncherRoadUpdates, TheLauncherReplacesItselfAndTheNewVersionStartsOnce) {
  EXPECT_EQ(versionLine(), fmt::format("Tarvik {} {}\n", STAMPED_FIRST_REVISION, os::SystemName()));
  // Started with two stale entries of the setting, which the restart must not pass on.
  std::vector<std::string> environment = os::Environment();
  environment.push_back("VEXAL_UPDATED=3333333333333333333333333333333333333333");
  environment.push_back("VEXAL_UPDATED=");
  start(updateFrom(), environment);
  EXPECT_EQ(ending(180s), 0) << said();  // the old launcher ends once it has started the new one
  const int restarted = runningLauncher();
  ASSERT_NE(restarted, 0) << said();
  EXPECT_EQ(SettingsOf(restarted, "VEXAL_UPDATED"), std::vector<std::string>{STAMPED_SECOND_REVISION});
  EXPECT_TRUE(
      logged(fmt::format("update: {} in place of {}", STAMPED_SECOND_REVISION, STAMPED_FIRST_REVISION)))
      << said();
  ASSERT_TRUE(logged(fmt::format("skarnclient {} ", STAMPED_SECOND_REVISION))) << said();
  // The new version does not take the version it was started with again.
  EXPECT_TRUE(Eventually([this] { return staysOf(STAMPED_SECOND_REVISION) == 1; })) << said();
  EXPECT_TRUE(Eventually([this] { return GoldIn(shot("launcher-updated"), 0, 0, 1024, 600) > 2000; }))
      << "the new version's log-in screen";
  EXPECT_EQ(ProcessesOf(root() / "app"), std::vector<int>{restarted});
  quitRestarted(restarted);
  EXPECT_TRUE(SameBytes(program_, STAMPED_SECOND)) << "the program file holds the new version";
  EXPECT_EQ(versionLine(), fmt::format("Tarvik {} {}\n", STAMPED_SECOND_REVISION, os::SystemName()));

  // The next start finds itself up to date and stays; the old program set aside is gone.
  start(updateFrom());
  EXPECT_TRUE(Eventually([this] { return staysOf(STAMPED_SECOND_REVISION) == 2; })) << said();
  clock::Settle(1500ms);
  EXPECT_TRUE(Running(child_->Pid())) << said();
  EXPECT_FALSE(files::Exists(root() / "app" / "skarnclient.old"));
  display_->MoveTo(512, 300);
  display_->Tap("Escape");
  EXPECT_EQ(ending(), 0) << said();
  EXPECT_TRUE(Eventually([this] { return ProcessesOf(root()).empty(); }, 10s));
}

TEST_F(LauncherRoadUpdates, AKillDuringTheUpdateLeavesAProgramThatStarts) {
  const std::string name = storestandin::ProgramName(os::SystemName());
  for (const std::string& path : {"cliente/" + name, "cliente/" + name + ".gz"})
    store_->SetFault(path, storestandin::Fault::Slow(64 << 10, 50ms));
  start(updateFrom());
  const auto delivered = [&] {
    return store_->Count("cliente/" + name).Bytes + store_->Count("cliente/" + name + ".gz").Bytes;
  };
  ASSERT_TRUE(Eventually([&] { return delivered() > (2 << 20); }, 60s)) << said();
  clock::Settle(1000ms);
  // The update screen: its gold title over the background, while the download goes on (the
  // window lies in the middle of the display).
  EXPECT_GT(GoldIn(shot("launcher-updating"), 322, 190, 702, 240, 128, 100), 100) << said();
  ASSERT_EQ(::kill(child_->Pid(), SIGKILL), 0);
  (void)ending();

  EXPECT_TRUE(SameBytes(program_, STAMPED_FIRST)) << "the old program is whole";
  EXPECT_EQ(versionLine(), fmt::format("Tarvik {} {}\n", STAMPED_FIRST_REVISION, os::SystemName()));

  // It starts, and its next update completes.
  store_->Clear();
  start(updateFrom());
  EXPECT_EQ(ending(180s), 0) << said();
  const int restarted = runningLauncher();
  ASSERT_NE(restarted, 0) << said();
  ASSERT_TRUE(logged(fmt::format("skarnclient {} ", STAMPED_SECOND_REVISION))) << said();
  clock::Settle(2500ms);
  quitRestarted(restarted);
}

}  // namespace
}  // namespace tarvik::e2e
