#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/os/secret.h"
#include "tests/support/variable.h"

namespace tarvik::os {
namespace {

namespace fs = std::filesystem;

class SecretKeyFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(TempFolder()) / fmt::format("tarvik-secret-key-{}", OwnPid());
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  SecretBox::Options optionsFor(int n) const {
    return {.keyFile = (folder_ / std::to_string(n) / "secret.key").string(), .useSecretService = false};
  }
  fs::path folder_;
};

// Starts that are killed at any moment leave either no key file or a whole one: never an empty
// file that every later start would refuse.
TEST_F(SecretKeyFileTest, AStartKilledWhileMakingTheKeyLeavesNoHalfFile) {
  constexpr int kKills = 20;
  int made = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = fork();
    if (child == 0) {
      for (int n = kill * 10'000;; ++n) (void)SecretBox::Open(optionsFor(n));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + 1500 * kill));
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  for (const auto& entry : fs::directory_iterator(folder_)) {
    const fs::path key = entry.path() / "secret.key";
    if (!fs::exists(key)) continue;
    ++made;
    EXPECT_EQ(fs::file_size(key), 65u) << key;
    const int n = std::stoi(entry.path().filename().string());
    auto box = SecretBox::Open(optionsFor(n));
    ASSERT_TRUE(box) << box.error().Text();
  }
  EXPECT_GT(made, 0) << "the children were killed before they made any key";
}

// Launchers are processes: several first starts at once agree on one key.
TEST_F(SecretKeyFileTest, FirstStartsInSeveralProcessesAgreeOnTheKey) {
  constexpr int kStarts = 6;
  const SecretBox::Options options = optionsFor(0);
  int pipes[2], go[2];
  ASSERT_EQ(pipe(pipes), 0);
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kStarts; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      close(pipes[0]);
      close(go[1]);
      char ignored;
      (void)read(go[0], &ignored, 1);  // all start together once the parent closes its end
      auto box = SecretBox::Open(options);
      const std::string line =
          (box ? box->Protect("token").value_or("") : "error: " + box.error().Text()) + "\n";
      _exit(write(pipes[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1);
    }
    children.push_back(child);
  }
  close(pipes[1]);
  close(go[0]);
  close(go[1]);
  std::string lines;
  char buffer[512];
  for (ssize_t got; (got = read(pipes[0], buffer, sizeof buffer)) > 0;) lines.append(buffer, got);
  close(pipes[0]);
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const SecretBox kept = SecretBox::Open(options).value();
  int opened = 0;
  for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string sealed = lines.substr(at, end - at);
    EXPECT_EQ(kept.Unprotect(sealed).value_or("not opened"), "token") << sealed;
    ++opened;
  }
  EXPECT_EQ(opened, kStarts);
}

// With a session bus that nobody serves, the Secret Service, whose library is opened for the
// question, answers nothing and the key lives in the key file, as on a machine without one.
TEST_F(SecretKeyFileTest, ASessionBusThatNobodyServesLeavesTheKeyInTheKeyFile) {
  const std::optional<std::string> before = Getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string bus = "unix:path=" + (folder_ / "no-bus").string();
  testsupport::SetVariable("DBUS_SESSION_BUS_ADDRESS", bus.c_str());
  SecretBox::Options options = optionsFor(1);
  options.useSecretService = true;
  auto box = SecretBox::Open(options);
  auto again = SecretBox::Open(options);
  testsupport::SetVariable("DBUS_SESSION_BUS_ADDRESS", before ? before->c_str() : nullptr);
  ASSERT_TRUE(box) << box.error().Text();
  ASSERT_TRUE(again) << again.error().Text();
  EXPECT_TRUE(fs::exists(options.keyFile));
  const auto sealed = box->Protect("token");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(again->Unprotect(*sealed).value_or("not opened"), "token");
}

}  // namespace
}  // namespace tarvik::os
