/*
 * Runs ReadClipboard against shell scripts standing in for wl-paste, xclip and xsel, then checks
 * the folder and process helpers in the real environment. SetUp makes a folder of its own the
 * whole PATH and TearDown puts the old value back, so a reader is found only if the test wrote it
 * with program(). Scripts therefore have to use shell built-ins or full paths.
 */
#include "platform/os/desktop.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/os/folders.h"
#include "platform/os/process.h"

namespace tarvik::os {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of stand-in clipboard programs, alone on the search path while a test runs.
class ClipboardTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(TempFolder()) / fmt::format("tarvik-clipboard-{}", OwnPid());
    fs::create_directories(folder_);
    oldPath_ = Getenv("PATH").value_or("");
    setenv("PATH", folder_.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(folder_);
  }
  void program(const std::string& name, const std::string& script) {
    const fs::path path = folder_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  fs::path folder_;
  std::string oldPath_;
};

TEST_F(ClipboardTest, TheFirstReaderThatWorksGivesItsTextWithLineEnds) {
  program("wl-paste", "exit 1");
  program("xclip", "printf 'line one\\r\\nline two\\n'");
  program("xsel", "echo never");
  auto text = ReadClipboard();
  ASSERT_TRUE(text) << text.error().Text();
  EXPECT_EQ(*text, "line one\r\nline two\n");
}

TEST_F(ClipboardTest, AReaderThatHangsIsCutAfterTwoSeconds) {
  // exec turns the shell itself into the sleep, so ending that one process leaves no grandchild
  // holding the output pipe.
  program("wl-paste", "exec /bin/sleep 30");
  program("xclip", "printf pasted");
  const auto start = std::chrono::steady_clock::now();
  auto text = ReadClipboard();
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(text) << text.error().Text();
  EXPECT_EQ(*text, "pasted");
  // The lower bound shows that the hanging reader was waited for; the upper one lies far below its
  // 30 seconds.
  EXPECT_GE(took, 1900ms);
  EXPECT_LT(took, 5s);
}

TEST_F(ClipboardTest, WithNoReaderTheLastFailureIsGiven) {
  // The folder is empty here, so no reader starts, and the error has to name xsel, the last one
  // tried.
  auto text = ReadClipboard();
  ASSERT_FALSE(text);
  EXPECT_TRUE(text.error().Is(kNotFound)) << text.error().Text();
  EXPECT_NE(text.error().Text().find("xsel"), std::string::npos) << text.error().Text();
}

TEST(Folders, FollowTheEnvironment) {
  auto config = ConfigFolder();
  auto cache = CacheFolder();
  ASSERT_TRUE(config && cache);
  EXPECT_TRUE(config->starts_with('/'));
  EXPECT_NE(*config, *cache);
  EXPECT_FALSE(TempFolder().empty());
  EXPECT_TRUE(ProcessAlive(OwnPid()));
  EXPECT_FALSE(ProcessAlive(0));
  EXPECT_FALSE(ProcessAlive(-1));
}

}  // namespace
}  // namespace tarvik::os
