// The download-cache keeper: the player's size limit for the library of downloads, kept in
// cache.json with the server and engine build played last; it spares what is being played and
// trims the library under the limit at start, after every play and when the limit changes.
// Every operation may be called from any job at once.
#pragma once

#include <mutex>
#include <string>

#include "foundation/files/path.h"
#include "foundation/log/log.h"
#include "online/install/library.h"
#include "ui/shell/shell.h"

namespace tarvik::shell {

inline constexpr int64_t kDefaultLimit = int64_t{2} << 30;

struct CacheFile {
  int64_t Limit = 0;  // 0 or less: the default
  std::string Server;
  std::string Engine;
  static constexpr auto Fields(auto& f) {
    return f("limit", &CacheFile::Limit, fields::kOmitZero),
           f("server", &CacheFile::Server, fields::kOmitZero),
           f("engine", &CacheFile::Engine, fields::kOmitZero);
  }
};

class CacheKeeper final : public Cache {
 public:
  CacheKeeper(install::Library library, files::Path path, log::Logger* log = nullptr);

  int64_t Limit() const override;
  Result<void> SetLimit(int64_t bytes) override;
  Result<int64_t> Usage() const override;

  // What trimming spares from now on: this server and engine (each when not empty).
  void Playing(const std::string& server, const std::string& engine);
  // A play has ended: marks its install as used, spares it, records it, trims.
  void Played(const std::string& server, const std::string& engine);
  void Trim();
  // Returns once no trim runs.
  void Settle();

  // A missing, unreadable or malformed file reads as empty.
  CacheFile Read() const;
  Result<void> Write(const CacheFile& file) const;

 private:
  install::Library lib_;
  files::Path path_;
  log::Logger* log_;
  mutable std::mutex mu_;      // held for a whole trim, and for `keep_`
  mutable std::mutex fileMu_;  // one read-modify-write of cache.json at a time
  install::Keep keep_;
};

}  // namespace tarvik::shell
