/*
 * Runs a Logger whose clock stands still and whose console is a string, so that whole lines can be
 * compared. The fixture's folder holds the log file; the cases cover the prefix, both outputs, the
 * size limit at its edge and a path that cannot be opened.
 */
#include "foundation/log/log.h"

#include <gtest/gtest.h>

#include "foundation/files/test_folder.h"

namespace tarvik::log {
namespace {

// 2026-12-28T20:25:47Z, seen from UTC-3.
const clock::WallTime kNow{1'798'489'547LL * clock::kSecond, -3 * 3600};

TEST(LinePrefix, IsTheLocalDateAndTime) {
  // 20:25:47 UTC less three hours.
  EXPECT_EQ(LinePrefix(kNow), "2026/12/28 17:25:47 ");
  EXPECT_EQ(LinePrefix({0, 0}), "1970/01/01 00:00:00 ");
}

class LoggerTest : public files::TestFolder {
 protected:
  clock::ManualWall wall_{kNow};
  files::StringWriter console_;
  // Declared after the clock and the console because it refers to both, and they must outlive it.
  Logger logger_{wall_, &console_};
  files::Path logPath() const { return root() / "config" / "client.log"; }
};

TEST_F(LoggerTest, WritesEachLineToTheConsoleAndTheFile) {
  logger_.Print("before the file");
  ASSERT_TRUE(logger_.OpenFile(logPath()).has_value());
  logger_.Printf("version {} on {}", "1.2", "linux");
  logger_.Print("ends in a line feed\n");
  logger_.CloseFile();
  logger_.Print("after");
  EXPECT_EQ(console_.Text(),
            "2026/12/28 17:25:47 before the file\n2026/12/28 17:25:47 version 1.2 on linux\n"
            "2026/12/28 17:25:47 ends in a line feed\n2026/12/28 17:25:47 after\n");
  EXPECT_EQ(files::Read(logPath()).value(),
            "2026/12/28 17:25:47 version 1.2 on linux\n2026/12/28 17:25:47 ends in a line feed\n");
  EXPECT_EQ(files::Info(logPath())->ModeBits & 0644u, 0644u);
}

TEST_F(LoggerTest, MovesAsideOnlyAFileOverFourMebibytes) {
  put("config/client.log", std::string(kRotateAbove, 'a'));
  ASSERT_TRUE(logger_.OpenFile(logPath()).has_value());
  logger_.Print("kept");
  logger_.CloseFile();
  // A file of exactly 4 MiB stays in place. The 25 bytes are the 20 of the prefix, the 4 of "kept"
  // and a line feed.
  EXPECT_EQ(files::Info(logPath())->Size, kRotateAbove + 25);
  EXPECT_FALSE(files::Exists(root() / "config" / "client.log.1"));

  put("config/client.log.1", "older");
  put("config/client.log", std::string(kRotateAbove + 1, 'b'));
  ASSERT_TRUE(logger_.OpenFile(logPath()).has_value());
  logger_.Print("fresh");
  logger_.CloseFile();
  EXPECT_EQ(files::Read(logPath()).value(), "2026/12/28 17:25:47 fresh\n");
  // The 5 bytes of "older" are gone: the file moved aside, one byte over the limit, took their
  // place.
  EXPECT_EQ(files::Info(root() / "config" / "client.log.1")->Size, kRotateAbove + 1);
}

TEST_F(LoggerTest, AFileThatCannotOpenLeavesTheConsole) {
  put("config", "a file where the folder should be");
  const auto opened = logger_.OpenFile(logPath());
  ASSERT_FALSE(opened.has_value());
  logger_.Print("still here");
  EXPECT_TRUE(console_.Text().starts_with("2026/12/28 17:25:47 log: "));
  EXPECT_TRUE(console_.Text().ends_with("2026/12/28 17:25:47 still here\n"));
}

}  // namespace
}  // namespace tarvik::log
