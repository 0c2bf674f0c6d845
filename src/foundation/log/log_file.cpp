/*
 * Ties the logger's file and the crash report on one path into a single lifetime: opening starts
 * with the logger, closing with the crash report.
 */
#include "foundation/log/log_file.h"

#include <utility>

namespace tarvik::log {

LogFile LogFile::Open(Logger& logger, const files::Path& path) {
  LogFile file;
  if (!logger.OpenFile(path)) return file;  // the logger has said why
  file.logger_ = &logger;
  auto crash = CrashReport::Install(path);
  if (crash) {
    file.crash_.emplace(std::move(*crash));
  } else {
    logger.Printf("log: {}", crash.error());
  }
  return file;
}

LogFile::LogFile(LogFile&& other) noexcept
    : logger_(std::exchange(other.logger_, nullptr)), crash_(std::move(other.crash_)) {
  // A moved-from optional still holds a value, so it is emptied by hand.
  other.crash_.reset();
}

void LogFile::Close() {
  crash_.reset();
  if (Logger* logger = std::exchange(logger_, nullptr)) logger->CloseFile();
}

}  // namespace tarvik::log
