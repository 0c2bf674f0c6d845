// The log file of one run of the program: the launcher's "client.log" beside its preferences,
// the game process's "game.log" in its configuration folder. Opening it sends every line of the
// program's Logger to the file as well as to standard error, and has crash reports (uncaught
// exceptions, fatal signals) written to the same file. The program's entry opens it right after
// making its Logger and keeps it until its way out:
//
//   log::Logger logger(wall);
//   log::LogFile logFile = log::LogFile::Open(logger, configFolder / "client.log");
//   logger.Printf("skarnclient {} on {}", version, platform);
//   ...
//   logFile.Close();  // or let it go out of scope
#pragma once

#include <optional>

#include "foundation/files/path.h"
#include "foundation/log/crash.h"
#include "foundation/log/log.h"

namespace tarvik::log {

class LogFile {
 public:
  // Never fails: a file that cannot be opened leaves the log on standard error alone (the line
  // "log: <error>" says why, there only), and crash reports that cannot be set up are logged as
  // "log: <error>" and skipped. The logger must outlive the LogFile.
  static LogFile Open(Logger& logger, const files::Path& path);

  LogFile(LogFile&& other) noexcept;
  LogFile& operator=(LogFile&&) = delete;
  ~LogFile() { Close(); }

  // The file is open and takes the log's lines.
  bool Writing() const { return logger_ != nullptr; }
  // Closes the file and takes the crash handlers away; later lines go to standard error only.
  // Closing twice is harmless.
  void Close();

 private:
  LogFile() = default;
  Logger* logger_ = nullptr;
  std::optional<CrashReport> crash_;
};

}  // namespace tarvik::log
