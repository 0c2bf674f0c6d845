// Lines of a stream, read through one 64 KiB buffer, each at most a given length: the host's
// requests, the assistant program's output, and what their tests read back. The buffer keeps
// the room the longest line took.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/error/error.h"
#include "platform/net/errors.h"
#include "platform/net/stream.h"

namespace tarvik::bridge {

inline constexpr size_t kMaxLine = 1024 * 1024;

class Lines {
 public:
  Lines(net::Stream& stream, size_t limit) : stream_(stream), limit_(limit), chunk_(64 * 1024) {}

  // The next line without its line feed; kEndOfStream at the end, a read error, or kTooLarge
  // for a line over the limit.
  Result<std::string> Next() {
    for (;;) {
      if (const size_t end = pending_.find('\n', scanned_); end != std::string::npos) {
        if (end > limit_) return tooLong();
        scanned_ = 0;
        // The usual case, a line a read, is handed over whole. A longer one is copied out and the
        // buffer kept: growing a buffer anew for every long line (a picture) costs more in fresh
        // pages than the copy does.
        if (end + 1 == pending_.size() && pending_.size() <= chunk_.size()) {
          pending_.pop_back();
          return std::exchange(pending_, std::string());
        }
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      scanned_ = pending_.size();
      if (pending_.size() > limit_) return tooLong();
      TRY(const size_t got, stream_.Read(chunk_));
      pending_.append(reinterpret_cast<const char*>(chunk_.data()), got);
    }
  }

 private:
  Unexpected tooLong() const { return Fail(net::kTooLarge, "a line over {} bytes", limit_); }

  net::Stream& stream_;
  size_t limit_;
  std::vector<uint8_t> chunk_;
  std::string pending_;
  size_t scanned_ = 0;
};

}  // namespace tarvik::bridge
