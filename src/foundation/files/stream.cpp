/*
 * Drains a Reader into a string, a fixed buffer or a Writer, and provides readers and writers over
 * memory. The loops rest on one rule: a read of 0 into a buffer with room means the end, and any
 * other count may be short. The first error stops a loop and goes to the caller in place of the
 * bytes or count gathered so far.
 */
#include "foundation/files/stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

namespace tarvik::files {

Result<std::string> ReadAll(Reader& reader, size_t limit, size_t expected) {
  constexpr size_t kFirst = 4096;
  // One byte beyond the limit is room enough to know it was passed.
  const size_t most = limit < std::numeric_limits<size_t>::max() ? limit + 1 : limit;
  std::string out;
  std::optional<Error> failed;
  bool ended = false;
  while (!ended) {
    // With a limit of 5000 and no guess the rooms are 4096 and then 5001, not 8192. The room is at
    // least 1 even for a limit of 0, so the first pass always asks the reader.
    const size_t room = std::min(most, out.empty() ? (expected > 0 ? expected : kFirst) : 2 * out.size());
    // The new room is not cleared first: the reader fills it, and only what it filled is kept.
    out.resize_and_overwrite(room, [&, made = out.size()](char* data, size_t size) mutable {
      while (made < size) {
        auto got = reader.Read(std::as_writable_bytes(std::span(data + made, size - made)));
        if (!got) {
          failed = std::move(got).error();
          break;
        }
        if (*got == 0) {
          ended = true;
          break;
        }
        made += *got;
      }
      return made;
    });
    // The callback can only return a length, so an error is carried out through `failed` and the
    // partial text is dropped.
    if (failed) return Fail(*std::move(failed));
    if (out.size() > limit) return Fail(kTooLarge, "files: more than {} bytes", limit);
  }
  return out;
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
  // Subtracting instead of adding the sizes avoids overflow. With a limit of 10 and 7 bytes held,
  // 4 more are refused whole and the text stays as it was.
  if (bytes.size() > limit_ - std::min(limit_, text_.size())) {
    return Fail(kTooLarge, "files: more than {} bytes", limit_);
  }
  text_.append(AsText(bytes));
  return {};
}

}  // namespace tarvik::files
