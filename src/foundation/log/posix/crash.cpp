/*
 * Puts a last line in the log file and on standard error when the process crashes. Install opens a
 * descriptor of its own, claims the single slot in reportFd, then hooks the fatal signals and
 * std::terminate; the destructor unhooks them before it frees the slot. A fatal signal goes
 * through onSignal, an uncaught exception through onTerminate, and both still end the process.
 */
#include "foundation/log/crash.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "foundation/log/crash_line.h"

namespace tarvik::log {
namespace {

// The one installed report. Signal handlers can reach nothing else.
std::atomic<int> reportFd{-1};
std::terminate_handler previousTerminate = nullptr;

struct Fatal {
  int signal;
  const char* line;
};
constexpr Fatal kFatal[] = {
    {SIGSEGV, "fatal: signal SIGSEGV (bad memory access)\n"},
    {SIGBUS, "fatal: signal SIGBUS (bad memory access)\n"},
    {SIGFPE, "fatal: signal SIGFPE (arithmetic fault)\n"},
    {SIGILL, "fatal: signal SIGILL (illegal instruction)\n"},
    {SIGABRT, "fatal: signal SIGABRT (aborted)\n"},
};
// Entry i is the action kFatal[i].signal had before Install; the destructor puts it back by the
// same index.
std::array<struct sigaction, std::size(kFatal)> previousActions{};

// A stack of its own, so that a stack overflow can still be reported.
alignas(16) std::array<char, size_t{64} * 1024> altStack;

// Calls write directly, since a signal may have interrupted code that holds the locks of stdio or
// the heap.
void writeBoth(const char* text, size_t length) {
  const int fd = reportFd.load();
  if (fd >= 0) (void)!write(fd, text, length);
  (void)!write(STDERR_FILENO, text, length);
}

void onSignal(int signal) {
  for (const Fatal& fatal : kFatal) {
    if (fatal.signal == signal) writeBoth(fatal.line, std::strlen(fatal.line));
  }
  // Ends as the signal would have without us: default action, raised again.
  struct sigaction plain{};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  // The signal is blocked while its handler runs, so this one stays pending and ends the process
  // when the handler returns.
  raise(signal);
}

void onTerminate() {
  const std::string line = TerminateLine();
  writeBoth(line.data(), line.size());
  // The abort that follows is this same crash: it needs no second line.
  struct sigaction plain{};
  plain.sa_handler = SIG_DFL;
  sigaction(SIGABRT, &plain, nullptr);
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

}  // namespace

CrashReport::CrashReport(CrashReport&& other) noexcept : installed_(std::exchange(other.installed_, false)) {}

CrashReport::~CrashReport() {
  if (!installed_) return;
  for (size_t i = 0; i < std::size(kFatal); ++i) sigaction(kFatal[i].signal, &previousActions[i], nullptr);
  std::set_terminate(previousTerminate);
  const int fd = reportFd.exchange(-1);
  if (fd >= 0) close(fd);
}

Result<CrashReport> CrashReport::Install(const files::Path& logFile) {
  // O_APPEND sends each write to the file's current end, so a crash line lands after what the
  // logger has already written there.
  const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return Fail("log: open {}: {}", files::ToUtf8(logFile), std::strerror(errno));
  int expected = -1;
  // Claimed before a handler is touched: a second Install must fail without overwriting the
  // actions saved by the first.
  if (!reportFd.compare_exchange_strong(expected, fd)) {
    close(fd);
    return Fail(kExists, "log: a crash report is already installed");
  }
  stack_t stack{};
  stack.ss_sp = altStack.data();
  stack.ss_size = altStack.size();
  sigaltstack(&stack, nullptr);
  for (size_t i = 0; i < std::size(kFatal); ++i) {
    struct sigaction action{};
    action.sa_handler = onSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(kFatal[i].signal, &action, &previousActions[i]);
  }
  previousTerminate = std::set_terminate(onTerminate);
  CrashReport report;
  report.installed_ = true;
  return report;
}

}  // namespace tarvik::log
