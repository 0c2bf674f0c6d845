#include "foundation/log/crash.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::log {
namespace {

using CrashReportTest = files::TestFolder;

// Runs `crash` in a child process with a report installed; the log file's content afterwards.
std::string crashed(const files::Path& log, void (*crash)()) {
  const pid_t child = fork();
  if (child == 0) {
    auto report = CrashReport::Install(log);
    if (!report) _exit(3);
    crash();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));  // it still ends as a crash
  return files::Read(log).value_or("");
}

TEST_F(CrashReportTest, WritesUncaughtExceptionsAndFatalSignalsToTheLog) {
  // An exception that leaves a thread's function reaches std::terminate, as one leaving main would.
  EXPECT_EQ(crashed(root() / "a.log",
                    [] { std::thread([] { throw std::runtime_error("map 7 has no tiles"); }).join(); }),
            "fatal: terminate called after an uncaught exception: map 7 has no tiles\n");
  EXPECT_EQ(crashed(root() / "b.log", [] { raise(SIGSEGV); }), "fatal: signal SIGSEGV (bad memory access)\n");
}

TEST_F(CrashReportTest, OnlyOneAtATime) {
  auto first = CrashReport::Install(root() / "c.log");
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(CrashReport::Install(root() / "c.log").error().Is(kExists));
  {
    const CrashReport moved = std::move(*first);
  }
  EXPECT_TRUE(CrashReport::Install(root() / "c.log").has_value());
}

}  // namespace
}  // namespace tarvik::log
