// Header checks over hostile bytes: an error, or a known format with a size inside the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/image/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik::image;
  const auto bytes = std::as_bytes(std::span(data, size));
  auto read = ReadHeader(bytes);
  auto checked = CheckHeader(bytes);
  if (checked) {
    if (!read || read->Kind != checked->Kind || read->Width != checked->Width) std::abort();
    if (checked->Width <= 0 || checked->Height <= 0) std::abort();
    if (checked->Width > kMaxSide || checked->Height > kMaxSide) std::abort();
    if (int64_t{checked->Width} * checked->Height > kMaxPixels) std::abort();
  }
  return 0;
}
