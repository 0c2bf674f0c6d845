#include "platform/net/stream.h"

#include "platform/net/errors.h"
#include "platform/net/stream_io.h"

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
  StreamReader reader(stream);
  auto all = files::ReadAll(reader, limit);
  if (!all && all.error().Is(files::kTooLarge)) return Fail(kTooLarge, "more than {} bytes", limit);
  return all;
}

}  // namespace tarvik::net
