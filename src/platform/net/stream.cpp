#include "platform/net/stream.h"

#include "platform/net/errors.h"

namespace tarvik::net {

Result<void> Stream::CloseWrite() { return Fail(kInvalid, "this stream cannot end only its writing side"); }

Result<void> ReadFull(Stream& stream, std::span<uint8_t> buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    auto got = stream.Read(buffer.subspan(done));
    if (!got) {
      if (done > 0 && got.error().Is(kEndOfStream)) return Fail(kUnexpectedEnd, "unexpected EOF");
      return Fail(std::move(got).error());
    }
    done += *got;
  }
  return {};
}

Result<std::string> ReadAll(Stream& stream, size_t limit) {
  std::string all;
  uint8_t chunk[16384];
  for (;;) {
    auto got = stream.Read(chunk);
    if (!got) {
      if (got.error().Is(kEndOfStream)) return all;
      return Fail(std::move(got).error());
    }
    if (all.size() + *got > limit) return Fail(kTooLarge, "more than {} bytes", limit);
    all.append(reinterpret_cast<const char*>(chunk), *got);
  }
}

}  // namespace tarvik::net
