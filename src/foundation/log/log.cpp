#include "foundation/log/log.h"

#include <cstdio>

namespace tarvik::log {

std::string LinePrefix(const clock::WallTime& time) {
  const clock::Civil civil = clock::LocalCivil(time);
  return fmt::format("{:04}/{:02}/{:02} {:02}:{:02}:{:02} ", civil.Year, civil.Month, civil.Day, civil.Hour,
                     civil.Minute, civil.Second);
}

Logger::Logger(const clock::Wall& wall, files::Writer* console) : wall_(wall), console_(console) {}

Logger::~Logger() = default;

void Logger::writeConsole(std::string_view line) {
  // The console's failures are ignored: there is nowhere left to report them.
  if (console_ != nullptr) {
    (void)console_->Write(files::AsBytes(line));
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

Result<void> Logger::OpenFile(const files::Path& path) {
  auto opened = [&]() -> Result<files::FileWriter> {
    TRY_VOID(files::MakeFolders(path.parent_path(), files::kFolderMode));
    if (const auto info = files::Info(path); info && info->Size > kRotateAbove) {
      files::Path aside = path;
      aside += ".1";
      (void)files::Rename(path, aside);
    }
    return files::FileWriter::Append(path, files::kFileMode);
  }();
  if (!opened) {
    Print(fmt::format("log: {}", opened.error()));
    return Unexpected(std::move(opened).error());
  }
  std::scoped_lock lock(mutex_);
  file_.emplace(std::move(*opened));
  return {};
}

void Logger::CloseFile() {
  std::scoped_lock lock(mutex_);
  file_.reset();
}

void Logger::Print(std::string_view message) {
  std::string line = LinePrefix(wall_.Now());
  line += message;
  if (!line.ends_with('\n')) line += '\n';
  std::scoped_lock lock(mutex_);
  writeConsole(line);
  if (file_) (void)file_->Write(files::AsBytes(line));
}

}  // namespace tarvik::log
