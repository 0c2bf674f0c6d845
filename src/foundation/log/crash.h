// Crash reports into the log. While a CrashReport lives, an exception that nothing caught or a
// fatal signal (a bad memory access, an abort) writes one line "fatal: <what>" to the log file
// and to standard error before the program ends as it would have. Handlers of this kind belong
// to the whole process, so only one report can be installed at a time.
#pragma once

#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::log {

class CrashReport {
 public:
  CrashReport(CrashReport&& other) noexcept;
  CrashReport& operator=(CrashReport&&) = delete;
  ~CrashReport();  // puts back the handlers that were there before

  // Opens the file for appending (as the log does) and installs the handlers; a second
  // installation while one lives fails with kExists.
  static Result<CrashReport> Install(const files::Path& logFile);

 private:
  CrashReport() = default;
  bool installed_ = false;
};

}  // namespace tarvik::log
