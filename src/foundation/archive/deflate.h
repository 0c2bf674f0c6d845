// Deflate-compressed data in its three wrappings: zlib (the map format, HTTP "deflate"), raw
// (inside zip files) and gzip. Reading is bounded: the caller says how many bytes it accepts
// after inflating, and a stream that would give more (a "bomb") stops there with kTooLarge,
// having held no more than that. A size claimed by a header is never trusted for allocating.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/stream.h"

namespace tarvik::archive {

inline constexpr ErrorKind kTooLarge{"archive: too large"};
inline constexpr ErrorKind kCorrupt{"archive: corrupt"};

enum class Wrapping { kZlib, kRaw, kGzip };

inline constexpr int kDefaultLevel = -1;  // zlib's own choice, 6
inline constexpr int kBestLevel = 9;

// Inflates what the source gives. Ends (Read gives 0) at the end of the compressed stream; a
// source that ends before it fails with kUnexpectedEnd, damaged data with kCorrupt. Gzip data
// may hold several members one after the other, which read as one text, ending with the source;
// bytes after a member that do not begin another are damaged data.
class InflateReader final : public files::Reader {
 public:
  InflateReader(files::Reader& source, Wrapping wrapping, int64_t limit);
  // Reads the stream from bytes held elsewhere, which must outlive it: they are inflated where
  // they lie, with no copy.
  InflateReader(std::span<const std::byte> data, Wrapping wrapping, int64_t limit);
  ~InflateReader() override;
  InflateReader(InflateReader&&) noexcept;
  Result<size_t> Read(std::span<std::byte> buffer) override;
  // Bytes taken from the source but not part of the stream (after its end, once it ended).
  size_t Unused() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The whole inflated stream of `data`, which must hold exactly one stream (gzip: one or more
// members): bytes after its end fail with kCorrupt.
Result<std::string> Inflate(std::span<const std::byte> data, Wrapping wrapping, int64_t limit);
Result<std::string> Inflate(std::string_view data, Wrapping wrapping, int64_t limit);

// Compresses into the sink as one stream, with zlib's default window, memory level and
// strategy. Finish writes the end of the stream; nothing more may be written after it.
class DeflateWriter final : public files::Writer {
 public:
  DeflateWriter(files::Writer& sink, Wrapping wrapping, int level = kDefaultLevel);
  ~DeflateWriter() override;
  DeflateWriter(DeflateWriter&&) noexcept;
  Result<void> Write(std::span<const std::byte> bytes) override;
  Result<void> Finish();
  // Starts another stream into the same sink, as if the writer were new: a writer kept for many
  // short streams spares each its own set-up.
  Result<void> Reset();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Result<std::string> Deflate(std::string_view data, Wrapping wrapping, int level = kDefaultLevel);

// The CRC-32 of zip and gzip (and of git's pack index), continued from `running` over `bytes`.
uint32_t Crc32(std::span<const std::byte> bytes, uint32_t running = 0);
// The Adler-32 that ends zlib data, continued from `running` (1 to begin with) over `bytes`.
uint32_t Adler32(std::span<const std::byte> bytes, uint32_t running = 1);

}  // namespace tarvik::archive
