// The program's log: each line starts with the local date and time ("2026/12/28 20:25:47 ") and
// goes to standard error and, once one is open, to a log file. The file is kept from growing
// without end: at opening, one over 4 MiB is moved aside to "<name>.1". A Logger is made where
// the program starts and passed to whoever logs; lines from any thread come out whole.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/files/file.h"
#include "foundation/files/stream.h"

namespace tarvik::log {

inline constexpr int64_t kRotateAbove = int64_t{4} * 1024 * 1024;

// "YYYY/MM/DD HH:MM:SS " at the time's own (local) offset.
std::string LinePrefix(const clock::WallTime& time);

class Logger {
 public:
  // `console` takes every line first (standard error when none is given); it must outlive the
  // logger.
  explicit Logger(const clock::Wall& wall, files::Writer* console = nullptr);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Makes the file's folder (0755) when missing, moves a file over 4 MiB to "<path>.1"
  // (replacing an older one; a failed move is ignored), and appends to the file (created 0644).
  // On failure the line "log: <error>" goes to the console only and the log stays there.
  Result<void> OpenFile(const files::Path& path);
  // Closes the file; later lines go to the console only.
  void CloseFile();

  // One line; a final line feed is added when the message has none.
  void Print(std::string_view message);
  template <class... Args>
  void Printf(fmt::format_string<Args...> format, Args&&... args) {
    Print(fmt::format(format, std::forward<Args>(args)...));
  }

 private:
  void writeConsole(std::string_view line);

  const clock::Wall& wall_;
  files::Writer* console_;
  std::mutex mutex_;
  std::optional<files::FileWriter> file_;
};

}  // namespace tarvik::log
