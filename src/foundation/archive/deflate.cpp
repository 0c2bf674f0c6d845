#include "foundation/archive/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace tarvik::archive {
namespace {

constexpr size_t kChunk = size_t{64} * 1024;

int windowBits(Wrapping wrapping) {
  switch (wrapping) {
    case Wrapping::kZlib:
      return MAX_WBITS;
    case Wrapping::kRaw:
      return -MAX_WBITS;
    case Wrapping::kGzip:
      return MAX_WBITS + 16;
  }
  return MAX_WBITS;
}

const char* nameOf(Wrapping wrapping) {
  switch (wrapping) {
    case Wrapping::kZlib:
      return "zlib";
    case Wrapping::kRaw:
      return "deflate";
    case Wrapping::kGzip:
      return "gzip";
  }
  return "deflate";
}

Error zlibError(Wrapping wrapping, const z_stream& stream, int code) {
  const char* reason = stream.msg != nullptr ? stream.msg : zError(code);
  if (code == Z_MEM_ERROR) return Errorf("archive: {}: out of memory", nameOf(wrapping));
  return Errorf(kCorrupt, "archive: bad {} data: {}", nameOf(wrapping), reason);
}

}  // namespace

struct InflateReader::State {
  files::Reader& source;
  Wrapping wrapping;
  int64_t limit;
  int64_t total = 0;
  z_stream stream{};
  bool ready = false;
  bool ended = false;
  std::array<std::byte, kChunk> input;

  State(files::Reader& source, Wrapping wrapping, int64_t limit)
      : source(source), wrapping(wrapping), limit(limit) {
    ready = inflateInit2(&stream, windowBits(wrapping)) == Z_OK;
  }
  ~State() {
    if (ready) inflateEnd(&stream);
  }
};

InflateReader::InflateReader(files::Reader& source, Wrapping wrapping, int64_t limit)
    : state_(std::make_unique<State>(source, wrapping, limit)) {}
InflateReader::~InflateReader() = default;
InflateReader::InflateReader(InflateReader&&) noexcept = default;

size_t InflateReader::Unused() const { return state_->stream.avail_in; }

Result<size_t> InflateReader::Read(std::span<std::byte> buffer) {
  State& s = *state_;
  if (!s.ready) return Fail("archive: {}: cannot start inflating", nameOf(s.wrapping));
  if (s.ended || buffer.empty()) return 0;
  // At most one byte beyond the limit is asked for, which is enough to know it was passed.
  const int64_t room = std::max<int64_t>(0, s.limit - s.total) + 1;
  const size_t want =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(std::min(buffer.size(), kChunk)), room));
  s.stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
  s.stream.avail_out = static_cast<uInt>(want);
  while (s.stream.avail_out == want) {
    if (s.stream.avail_in == 0) {
      TRY(const size_t got, s.source.Read(s.input));
      if (got == 0) return Fail(kUnexpectedEnd, "archive: {} data ends early", nameOf(s.wrapping));
      s.stream.next_in = reinterpret_cast<Bytef*>(s.input.data());
      s.stream.avail_in = static_cast<uInt>(got);
    }
    const int code = inflate(&s.stream, Z_NO_FLUSH);
    if (code == Z_STREAM_END) {
      // A gzip file is a series of members, each a whole stream: the text goes on in the next
      // one, if any follows. Zlib and raw data end with their one stream.
      if (s.wrapping != Wrapping::kGzip) {
        s.ended = true;
        break;
      }
      if (s.stream.avail_in == 0) {
        TRY(const size_t got, s.source.Read(s.input));
        if (got == 0) {
          s.ended = true;
          break;
        }
        s.stream.next_in = reinterpret_cast<Bytef*>(s.input.data());
        s.stream.avail_in = static_cast<uInt>(got);
      }
      if (inflateReset(&s.stream) != Z_OK) return Fail(zlibError(s.wrapping, s.stream, Z_STREAM_ERROR));
      continue;
    }
    if (code != Z_OK && code != Z_BUF_ERROR) return Fail(zlibError(s.wrapping, s.stream, code));
  }
  const size_t made = want - s.stream.avail_out;
  s.total += static_cast<int64_t>(made);
  if (s.total > s.limit)
    return Fail(kTooLarge, "archive: {} data gives more than {} bytes", nameOf(s.wrapping), s.limit);
  return made;
}

// Data already in memory is inflated in one stream straight into the text it makes, which grows
// by doubling: no copies through a reader's chunks, and few calls, each of which would otherwise
// also copy the last 32 KiB it made into the stream's own window.
Result<std::string> Inflate(std::span<const std::byte> data, Wrapping wrapping, int64_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, windowBits(wrapping)) != Z_OK)
    return Fail("archive: {}: cannot start inflating", nameOf(wrapping));
  struct End {
    z_stream& stream;
    ~End() { inflateEnd(&stream); }
  } end{stream};
  // The stream counts in 32 bits: the input is handed over a gigabyte at a time.
  constexpr size_t kMostAtOnce = size_t{1} << 30;
  const auto* next = reinterpret_cast<const Bytef*>(data.data());
  size_t left = data.size();
  const auto feed = [&] {
    if (stream.avail_in != 0 || left == 0) return;
    const size_t n = std::min(left, kMostAtOnce);
    stream.next_in = const_cast<Bytef*>(next);
    stream.avail_in = static_cast<uInt>(n);
    next += n;
    left -= n;
  };
  const auto inputDone = [&] { return stream.avail_in == 0 && left == 0; };
  // One byte beyond the limit is room enough to know it was passed.
  const uint64_t most = static_cast<uint64_t>(std::max<int64_t>(limit, 0)) + 1;
  std::string out;
  out.resize(
      static_cast<size_t>(std::min<uint64_t>(most, std::max<uint64_t>(kChunk, uint64_t{4} * data.size()))));
  size_t made = 0;
  for (;;) {
    if (made == out.size())
      out.resize(static_cast<size_t>(std::min<uint64_t>(most, uint64_t{2} * out.size())));
    feed();
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + made);
    const size_t room = std::min(out.size() - made, kMostAtOnce);
    stream.avail_out = static_cast<uInt>(room);
    const int code = inflate(&stream, Z_NO_FLUSH);
    made += room - stream.avail_out;
    if (static_cast<int64_t>(made) > limit)
      return Fail(kTooLarge, "archive: {} data gives more than {} bytes", nameOf(wrapping), limit);
    if (code == Z_STREAM_END) {
      // A gzip file is a series of members, each a whole stream: the text goes on in the next
      // one, if any follows. Zlib and raw data end with their one stream.
      feed();
      if (wrapping != Wrapping::kGzip || inputDone()) break;
      if (inflateReset(&stream) != Z_OK) return Fail(zlibError(wrapping, stream, Z_STREAM_ERROR));
      continue;
    }
    if (code != Z_OK && code != Z_BUF_ERROR) return Fail(zlibError(wrapping, stream, code));
    // Room left to make more, and nothing more to give: the stream was cut short.
    if (stream.avail_out != 0 && inputDone())
      return Fail(kUnexpectedEnd, "archive: {} data ends early", nameOf(wrapping));
  }
  if (!inputDone()) return Fail(kCorrupt, "archive: bytes after the end of the {} data", nameOf(wrapping));
  out.resize(made);
  return out;
}

Result<std::string> Inflate(std::string_view data, Wrapping wrapping, int64_t limit) {
  return Inflate(files::AsBytes(data), wrapping, limit);
}

struct DeflateWriter::State {
  files::Writer& sink;
  Wrapping wrapping;
  z_stream stream{};
  bool ready = false;
  bool finished = false;
  std::array<std::byte, kChunk> output;

  State(files::Writer& sink, Wrapping wrapping, int level) : sink(sink), wrapping(wrapping) {
    ready = deflateInit2(&stream, level, Z_DEFLATED, windowBits(wrapping), 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~State() {
    if (ready) deflateEnd(&stream);
  }

  Result<void> pump(std::span<const std::byte> bytes, int flush) {
    if (!ready) return Fail("archive: {}: cannot start compressing", nameOf(wrapping));
    if (finished) return Fail(kClosed, "archive: {} stream already finished", nameOf(wrapping));
    stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
      stream.next_out = reinterpret_cast<Bytef*>(output.data());
      stream.avail_out = static_cast<uInt>(output.size());
      const int code = deflate(&stream, flush);
      if (code == Z_STREAM_ERROR) return Fail(zlibError(wrapping, stream, code));
      const size_t made = output.size() - stream.avail_out;
      if (made > 0) TRY_VOID(sink.Write(std::span(output).first(made)));
      if (flush == Z_FINISH ? code == Z_STREAM_END : stream.avail_out != 0) break;
    }
    if (flush == Z_FINISH) finished = true;
    return {};
  }
};

DeflateWriter::DeflateWriter(files::Writer& sink, Wrapping wrapping, int level)
    : state_(std::make_unique<State>(sink, wrapping, level)) {}
DeflateWriter::~DeflateWriter() = default;
DeflateWriter::DeflateWriter(DeflateWriter&&) noexcept = default;

Result<void> DeflateWriter::Write(std::span<const std::byte> bytes) {
  // zlib counts in 32 bits; large writes go in pieces.
  while (bytes.size() > kChunk * 256) {
    TRY_VOID(state_->pump(bytes.first(kChunk * 256), Z_NO_FLUSH));
    bytes = bytes.subspan(kChunk * 256);
  }
  return state_->pump(bytes, Z_NO_FLUSH);
}

Result<void> DeflateWriter::Finish() { return state_->pump({}, Z_FINISH); }

Result<void> DeflateWriter::Reset() {
  if (!state_->ready) return Fail("archive: {}: cannot start compressing", nameOf(state_->wrapping));
  if (deflateReset(&state_->stream) != Z_OK)
    return Fail("archive: {}: cannot start again", nameOf(state_->wrapping));
  state_->finished = false;
  return {};
}

Result<std::string> Deflate(std::string_view data, Wrapping wrapping, int level) {
  files::StringWriter out;
  DeflateWriter writer(out, wrapping, level);
  TRY_VOID(writer.Write(files::AsBytes(data)));
  TRY_VOID(writer.Finish());
  return out.Take();
}

uint32_t Crc32(std::span<const std::byte> bytes, uint32_t running) {
  // zlib takes lengths as 32-bit numbers: longer spans go in pieces.
  uLong crc = running;
  while (!bytes.empty()) {
    const size_t piece = std::min(bytes.size(), size_t{1} << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), uInt(piece));
    bytes = bytes.subspan(piece);
  }
  return uint32_t(crc);
}

}  // namespace tarvik::archive
