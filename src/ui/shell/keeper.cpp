/*
 * Stores the download limit and the last played server and engine as one JSON file, and trims the
 * library to that limit while sparing what is in `keep_`. The constructor refills `keep_` from the
 * file, so the last play is spared from the start. One mutex covers `keep_` and a whole trim, the
 * other a read-modify-write of the file. The two are not held together: SetLimit and Played let go
 * of the file before they trim.
 */
#include "ui/shell/keeper.h"

#include "foundation/files/file.h"
#include "foundation/json/json.h"

namespace tarvik::shell {
namespace {

int64_t limitOf(const CacheFile& file) { return file.Limit > 0 ? file.Limit : kDefaultLimit; }

}  // namespace

CacheKeeper::CacheKeeper(install::Library library, files::Path path, log::Logger* log)
    : lib_(std::move(library)), path_(std::move(path)), log_(log) {
  const CacheFile file = Read();
  if (!file.Server.empty()) keep_.Servers = {file.Server};
  if (!file.Engine.empty()) keep_.Engines = {file.Engine};
}

CacheFile CacheKeeper::Read() const {
  auto bytes = files::Read(path_);
  if (!bytes) return {};
  auto file = json::Decode<CacheFile>(*bytes);
  return file ? *file : CacheFile{};
}

Result<void> CacheKeeper::Write(const CacheFile& file) const {
  TRY(std::string bytes, json::Encode(file, json::kCompact));
  bytes += '\n';
  TRY_VOID(files::MakeFolders(path_.parent_path(), files::kFolderMode));
  // The bytes go to a neighbour file that is then renamed over the real one, so Trim, which reads
  // without `fileMu_`, does not meet a half-written file.
  files::Path temp = path_;
  temp += ".tmp";
  TRY_VOID(files::WriteInPlace(temp, bytes, files::kFileMode));
  return files::Rename(temp, path_);
}

int64_t CacheKeeper::Limit() const { return limitOf(Read()); }

Result<void> CacheKeeper::SetLimit(int64_t bytes) {
  if (bytes <= 0) return Fail("a limit of {} bytes", bytes);
  {
    const std::scoped_lock lock(fileMu_);
    CacheFile file = Read();
    file.Limit = bytes;
    TRY_VOID(Write(file));
  }
  Trim();
  return {};
}

Result<int64_t> CacheKeeper::Usage() const { return lib_.Usage(); }

void CacheKeeper::Playing(const std::string& server, const std::string& engine) {
  const std::scoped_lock lock(mu_);
  keep_ = {};
  if (!server.empty()) keep_.Servers = {server};
  if (!engine.empty()) keep_.Engines = {engine};
}

void CacheKeeper::Played(const std::string& server, const std::string& engine) {
  lib_.MarkUsed(server);
  Playing(server, engine);
  {
    const std::scoped_lock lock(fileMu_);
    const CacheFile before = Read();
    // A limit that was not set stays 0 here, so it goes on meaning the default.
    auto written = Write({.Limit = before.Limit, .Server = server, .Engine = engine});
    if (!written && log_) log_->Printf("cache: {}", written.error().Text());
  }
  Trim();
}

void CacheKeeper::Trim() {
  const std::scoped_lock lock(mu_);
  const int64_t limit = limitOf(Read());
  auto usage = lib_.Trim(limit, keep_);
  if (!usage) {
    if (log_) log_->Printf("cache: {}", usage.error().Text());
  } else if (*usage > limit && log_) {
    log_->Printf("cache: {} MB kept, over the limit of {} MB: the rest is in use", *usage / 1048576,
                 limit / 1048576);
  }
}

// A trim holds `mu_` to its end, so getting the lock means it is over.
void CacheKeeper::Settle() { const std::scoped_lock lock(mu_); }

}  // namespace tarvik::shell
