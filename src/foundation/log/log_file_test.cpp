#include "foundation/log/log_file.h"

#include <gtest/gtest.h>

#include "foundation/files/test_folder.h"

namespace tarvik::log {
namespace {

class LogFileTest : public files::TestFolder {
 protected:
  clock::ManualWall wall_{{1'798'489'547LL * clock::kSecond, 0}};
  files::StringWriter console_;
  Logger logger_{wall_, &console_};
};

TEST_F(LogFileTest, SendsLinesToTheFileAndHoldsTheCrashReportUntilClosed) {
  const files::Path path = root() / "new" / "folder" / "client.log";
  LogFile file = LogFile::Open(logger_, path);
  ASSERT_TRUE(file.Writing());
  logger_.Print("skarnclient 1.0 on linux");
  // Crash handlers belong to the whole process; while the file holds them, nobody else can.
  EXPECT_TRUE(CrashReport::Install(root() / "other.log").error().Is(kExists));

  LogFile moved = std::move(file);
  // A moved-from LogFile is defined: it holds nothing and closes nothing.
  EXPECT_FALSE(file.Writing());  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  file.Close();
  logger_.Print("still in the file");
  moved.Close();
  moved.Close();
  logger_.Print("console only");

  EXPECT_EQ(files::Read(path).value(),
            "2026/12/28 20:25:47 skarnclient 1.0 on linux\n2026/12/28 20:25:47 still in the file\n");
  EXPECT_TRUE(console_.Text().ends_with("console only\n"));
  EXPECT_TRUE(CrashReport::Install(root() / "other.log").has_value());
}

TEST_F(LogFileTest, AFileThatCannotOpenLeavesTheLogOnTheConsole) {
  put("config", "a file where the folder should be");
  LogFile file = LogFile::Open(logger_, root() / "config" / "game.log");
  EXPECT_FALSE(file.Writing());
  logger_.Print("playing on");
  EXPECT_TRUE(console_.Text().starts_with("2026/12/28 20:25:47 log: "));
  EXPECT_TRUE(console_.Text().ends_with("playing on\n"));
  // No crash report was set up for a file that is not there.
  EXPECT_TRUE(CrashReport::Install(root() / "other.log").has_value());
}

}  // namespace
}  // namespace tarvik::log
