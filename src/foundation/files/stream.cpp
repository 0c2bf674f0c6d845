#include "foundation/files/stream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tarvik::files {

Result<std::string> ReadAll(Reader& reader, size_t limit) {
  std::string out;
  std::array<std::byte, size_t{64} * 1024> buffer;
  for (;;) {
    TRY(const size_t got, reader.Read(buffer));
    if (got == 0) return out;
    if (got > limit - std::min(limit, out.size())) return Fail(kTooLarge, "files: more than {} bytes", limit);
    out.append(AsText(std::span(buffer).first(got)));
  }
}

Result<size_t> ReadFull(Reader& reader, std::span<std::byte> buffer) {
  size_t have = 0;
  while (have < buffer.size()) {
    TRY(const size_t got, reader.Read(buffer.subspan(have)));
    if (got == 0) break;
    have += got;
  }
  return have;
}

Result<int64_t> Copy(Writer& to, Reader& from) {
  int64_t total = 0;
  std::array<std::byte, size_t{64} * 1024> buffer;
  for (;;) {
    TRY(const size_t got, from.Read(buffer));
    if (got == 0) return total;
    TRY_VOID(to.Write(std::span(buffer).first(got)));
    total += static_cast<int64_t>(got);
  }
}

Result<size_t> BytesReader::Read(std::span<std::byte> buffer) {
  const size_t count = std::min(buffer.size(), rest_.size());
  if (count > 0) std::memcpy(buffer.data(), rest_.data(), count);
  rest_ = rest_.subspan(count);
  return count;
}

Result<void> StringWriter::Write(std::span<const std::byte> bytes) {
  if (bytes.size() > limit_ - std::min(limit_, text_.size())) {
    return Fail(kTooLarge, "files: more than {} bytes", limit_);
  }
  text_.append(AsText(bytes));
  return {};
}

}  // namespace tarvik::files
