// Byte streams: what can be read in pieces (a file, a decompressor, a network body) and what can
// take bytes in pieces. Small interfaces so that hashing, decompressing and copying work over
// any of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::files {

inline constexpr ErrorKind kTooLarge{"files: too large"};

class Reader {
 public:
  virtual ~Reader() = default;
  // Up to buffer.size() bytes; 0 only at the end of the stream (or for an empty buffer).
  virtual Result<size_t> Read(std::span<std::byte> buffer) = 0;
};

class Writer {
 public:
  virtual ~Writer() = default;
  // All of the bytes, or an error.
  virtual Result<void> Write(std::span<const std::byte> bytes) = 0;
};

inline std::span<const std::byte> AsBytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}
inline std::string_view AsText(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Everything the reader yields up to its end, read straight into the text, which grows by
// doubling from `expected` bytes (a guess; 4 KiB when there is none). A guess one byte past the
// whole size reads it and sees the end in one room of that size. More than `limit` bytes fail
// with kTooLarge, having held no more than limit + 1.
Result<std::string> ReadAll(Reader& reader, size_t limit = std::numeric_limits<size_t>::max(),
                            size_t expected = 0);
// Fills the buffer, or stops at the end of the stream; returns the number of bytes read.
Result<size_t> ReadFull(Reader& reader, std::span<std::byte> buffer);
// Copies until the reader ends; returns the number of bytes copied.
Result<int64_t> Copy(Writer& to, Reader& from);

// Reads from bytes held elsewhere, which must outlive it.
class BytesReader final : public Reader {
 public:
  explicit BytesReader(std::span<const std::byte> bytes) : rest_(bytes) {}
  explicit BytesReader(std::string_view text) : rest_(AsBytes(text)) {}
  Result<size_t> Read(std::span<std::byte> buffer) override;

 private:
  std::span<const std::byte> rest_;
};

// Collects what is written, refusing (kTooLarge) to grow past its limit.
class StringWriter final : public Writer {
 public:
  explicit StringWriter(size_t limit = std::numeric_limits<size_t>::max()) : limit_(limit) {}
  Result<void> Write(std::span<const std::byte> bytes) override;
  const std::string& Text() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  size_t limit_;
};

}  // namespace tarvik::files
