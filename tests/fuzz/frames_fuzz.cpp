// Feeds the input to the frame decoder twice: as one message body, where whatever decodes must
// encode back to exactly the same bytes (the wire form is canonical), and as framed traffic
// through a connection, which must end with an error after a bounded number of messages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/net/pipe.h"
#include "wire/protocol/codec.h"
#include "wire/transport/conn.h"

namespace {

void checkBody(std::span<const uint8_t> body) {
  auto decoded = tarvik::protocol::Decode(body);
  if (!decoded) return;
  auto encoded = tarvik::protocol::Encode(*decoded);
  if (!encoded || encoded->size() != body.size() ||
      !std::equal(encoded->begin(), encoded->end(), body.begin())) {
    std::abort();
  }
}

void checkFrames(std::span<const uint8_t> bytes) {
  auto [near, far] = tarvik::net::Pipe();
  // The pipe holds 64 KiB, more than the fuzzer's inputs, so one task may write and then read.
  if (!far->Write(bytes)) std::abort();
  far->Close();
  tarvik::transport::Conn conn(std::move(near));
  // Every message takes at least three bytes, so the stream ends within this many.
  for (size_t i = 0; i <= bytes.size() / 3; ++i) {
    if (!conn.Receive()) return;
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 60000) return 0;
  const std::span<const uint8_t> bytes(data, size);
  checkBody(bytes);
  checkFrames(bytes);
  return 0;
}
