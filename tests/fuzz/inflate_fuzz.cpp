// Inflating hostile bytes in each wrapping under a small bound: an error or at most the bound,
// never a crash or more. Where the one-call form succeeds the streaming reader must give the same
// bytes; the reader may also succeed where the one-call form refuses bytes after the end of the
// compressed data, since it stops at that end and leaves the rest to its caller (zip entries), but
// not otherwise: the reader goes through zlib, the one-call form through a decoder of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "foundation/archive/deflate.h"

namespace {

constexpr int64_t kLimit = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik::archive;
  const auto bytes = std::as_bytes(std::span(data, size));
  for (const Wrapping wrapping : {Wrapping::kZlib, Wrapping::kRaw, Wrapping::kGzip}) {
    auto whole = Inflate(bytes, wrapping, kLimit);
    if (whole && static_cast<int64_t>(whole->size()) > kLimit) std::abort();

    tarvik::files::BytesReader source(bytes);
    InflateReader reader(source, wrapping, kLimit);
    auto streamed = tarvik::files::ReadAll(reader);
    if (streamed && static_cast<int64_t>(streamed->size()) > kLimit) std::abort();
    if (whole && (!streamed || *whole != *streamed)) std::abort();
    // The one-call form decodes by itself: what zlib reads to the last byte, it reads too.
    InflateReader held(bytes, wrapping, kLimit);
    auto heldText = tarvik::files::ReadAll(held);
    if (heldText && held.Unused() == 0 && !whole) std::abort();
    // And where both refuse, they give the same reason.
    if (!heldText && !whole && heldText.error().Text() != whole.error().Text()) std::abort();
  }
  return 0;
}
