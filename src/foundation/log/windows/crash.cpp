/*
 * Reports a crash on Windows in the log file and on standard error. Install opens a handle of its
 * own to the log, claims the one slot in reportFile and puts onException and onTerminate in front
 * of the handlers it finds; each writes its line and passes on to the one it displaced. The
 * destructor puts those back, then frees the slot.
 */
#include "foundation/log/crash.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "foundation/log/crash_line.h"

namespace tarvik::log {
namespace {

// The one installed report. The exception filter can reach nothing else.
std::atomic<HANDLE> reportFile{INVALID_HANDLE_VALUE};
std::terminate_handler previousTerminate = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

void writeBoth(const std::string& line) {
  DWORD written = 0;
  const HANDLE file = reportFile.load();
  if (file != INVALID_HANDLE_VALUE)
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

LONG WINAPI onException(EXCEPTION_POINTERS* info) {
  char line[96];
  // At most 28 characters and the terminator: 19 before the digits, 8 digits and a line feed. An
  // access violation gives "fatal: exception 0xc0000005".
  std::snprintf(line, sizeof line, "fatal: exception 0x%08lx\n",
                static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode));
  writeBoth(line);
  return previousFilter != nullptr ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void onTerminate() {
  const std::string line = TerminateLine();
  writeBoth(line);
  if (previousTerminate != nullptr) previousTerminate();
  // Reached when there was no earlier handler or it returned.
  std::abort();
}

}  // namespace

CrashReport::CrashReport(CrashReport&& other) noexcept : installed_(std::exchange(other.installed_, false)) {}

CrashReport::~CrashReport() {
  if (!installed_) return;
  SetUnhandledExceptionFilter(previousFilter);
  std::set_terminate(previousTerminate);
  const HANDLE file = reportFile.exchange(INVALID_HANDLE_VALUE);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

Result<CrashReport> CrashReport::Install(const files::Path& logFile) {
  // FILE_APPEND_DATA without general write access makes each write go to the end; the sharing
  // flags let others keep the file open for writing meanwhile.
  const HANDLE file =
      CreateFileW(logFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Fail("log: open {}: error {}", files::ToUtf8(logFile), static_cast<unsigned long>(GetLastError()));
  }
  HANDLE expected = INVALID_HANDLE_VALUE;
  if (!reportFile.compare_exchange_strong(expected, file)) {
    CloseHandle(file);
    return Fail(kExists, "log: a crash report is already installed");
  }
  previousFilter = SetUnhandledExceptionFilter(onException);
  previousTerminate = std::set_terminate(onTerminate);
  CrashReport report;
  report.installed_ = true;
  return report;
}

}  // namespace tarvik::log
