/*
 * Checks in a forked child that the logger and the crash report share one file, since the signal
 * ends the process that receives it.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/log/log_file.h"

namespace tarvik::log {
namespace {

using LogFileCrashTest = files::TestFolder;

TEST_F(LogFileCrashTest, ACrashIsReportedInTheSameFileAfterTheLogLines) {
  const files::Path path = root() / "game.log";
  const pid_t child = fork();
  if (child == 0) {
    clock::ManualWall wall({0, 0});
    files::StringWriter console;
    Logger logger(wall, &console);
    LogFile file = LogFile::Open(logger, path);
    logger.Print("entering map 7");
    // The child dies here without destructors or Close, so the line before must already have
    // reached the file.
    raise(SIGSEGV);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(files::Read(path).value_or(""),
            "1970/01/01 00:00:00 entering map 7\nfatal: signal SIGSEGV (bad memory access)\n");
}

}  // namespace
}  // namespace tarvik::log
