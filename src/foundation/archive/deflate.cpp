/*
 * Wraps zlib's streaming calls as a bounded reader and as a writer, with one-shot compression and
 * CRC-32 beside them. Reading pulls input from a source or from a span, inflates into the caller's
 * buffer and checks the running total against the limit. Writing pushes bytes through a fixed
 * output block into the sink, and Finish must be called to end the stream. Both keep their zlib
 * stream in a heap object, and the error helpers name the wrapping in each message.
 */
#include "foundation/archive/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "foundation/archive/wrapping.h"

namespace tarvik::archive {

const char* NameOf(Wrapping wrapping) {
  switch (wrapping) {
    case Wrapping::kZlib:
      return "zlib";
    case Wrapping::kRaw:
      return "deflate";
    case Wrapping::kGzip:
      return "gzip";
  }
  // Reached only by a value outside the enumeration.
  return "deflate";
}

Error EndsEarly(Wrapping wrapping) {
  return Errorf(kUnexpectedEnd, "archive: {} data ends early", NameOf(wrapping));
}
Error TooLarge(Wrapping wrapping, int64_t limit) {
  return Errorf(kTooLarge, "archive: {} data gives more than {} bytes", NameOf(wrapping), limit);
}
Error Damaged(Wrapping wrapping, const char* reason) {
  return Errorf(kCorrupt, "archive: bad {} data: {}", NameOf(wrapping), reason);
}

namespace {

// Size of the input piece read from a source and of the output block of a writer.
constexpr size_t kChunk = size_t{64} * 1024;
// The stream counts in 32 bits: input and output are handed over a gigabyte at a time.
constexpr size_t kMostAtOnce = size_t{1} << 30;

// zlib takes the wrapping as part of the window size: 15 is zlib, -15 raw and 31 gzip. Both
// directions use this function, so what one writes the other accepts.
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

Error zlibError(Wrapping wrapping, const z_stream& stream, int code) {
  const char* reason = stream.msg != nullptr ? stream.msg : zError(code);
  // Running out of memory says nothing about the data, so it does not get the kind kCorrupt.
  if (code == Z_MEM_ERROR) return Errorf("archive: {}: out of memory", NameOf(wrapping));
  return Damaged(wrapping, reason);
}

}  // namespace

struct InflateReader::State {
  files::Reader* source;            // null: the input is `held`
  std::span<const std::byte> held;  // what is not yet handed to the stream
  Wrapping wrapping;
  int64_t limit;
  // Counts inflated bytes over all gzip members and is not reset between them.
  int64_t total = 0;
  // zlib keeps a pointer back to this struct, so it must not move once initialised. Moving the
  // reader moves just the pointer to State.
  z_stream stream{};
  bool ready = false;
  bool ended = false;
  std::unique_ptr<std::byte[]> input;

  State(files::Reader* source, std::span<const std::byte> held, Wrapping wrapping, int64_t limit)
      : source(source), held(held), wrapping(wrapping), limit(limit) {
    // A constructor cannot return an error, so the outcome is kept for Read to report and for the
    // destructor, which may end only a stream that began.
    ready = inflateInit2(&stream, windowBits(wrapping)) == Z_OK;
    if (source != nullptr) input = std::make_unique_for_overwrite<std::byte[]>(kChunk);
  }
  ~State() {
    if (ready) inflateEnd(&stream);
  }

  // Gives the stream its next input; false at the end of the source.
  Result<bool> feed() {
    if (source == nullptr) {
      // With 2.5 GiB held, the calls hand over 1, 1 and 0.5 GiB; the next one finds nothing and
      // returns false.
      const size_t n = std::min(held.size(), kMostAtOnce);
      stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(held.data()));
      stream.avail_in = static_cast<uInt>(n);
      held = held.subspan(n);
      return n != 0;
    }
    // Overwrites the input block, so it may be called only once the stream has used it up; Read
    // checks avail_in before each call.
    TRY(const size_t got, source->Read(std::span(input.get(), kChunk)));
    stream.next_in = reinterpret_cast<Bytef*>(input.get());
    stream.avail_in = static_cast<uInt>(got);
    return got != 0;
  }
};

InflateReader::InflateReader(files::Reader& source, Wrapping wrapping, int64_t limit)
    : state_(std::make_unique<State>(&source, std::span<const std::byte>(), wrapping, limit)) {}
InflateReader::InflateReader(std::span<const std::byte> data, Wrapping wrapping, int64_t limit)
    : state_(std::make_unique<State>(nullptr, data, wrapping, limit)) {}
InflateReader::~InflateReader() = default;
InflateReader::InflateReader(InflateReader&&) noexcept = default;

// Counts what zlib was given but left, plus what it was not yet given. With a source, `held` is
// empty and the first part is all there is.
size_t InflateReader::Unused() const { return state_->stream.avail_in + state_->held.size(); }

// Each call inflates straight into the caller's buffer, however large (a gigabyte at most): few
// calls, each of which also copies the last 32 KiB it made into the stream's own window.
Result<size_t> InflateReader::Read(std::span<std::byte> buffer) {
  State& s = *state_;
  if (!s.ready) return Fail("archive: {}: cannot start inflating", NameOf(s.wrapping));
  if (s.ended || buffer.empty()) return 0;
  // At most one byte beyond the limit is asked for, which is enough to know it was passed.
  const int64_t room = std::max<int64_t>(0, s.limit - s.total) + 1;
  // With a limit of 100 and 100 bytes already given, one more byte is asked for. If the stream
  // makes it, the total is 101 and the read fails; if the stream ends instead, the read gives 0.
  // Without that extra byte, text of exactly the limit could not reach its end.
  const size_t want = static_cast<size_t>(
      std::min<int64_t>(static_cast<int64_t>(std::min(buffer.size(), kMostAtOnce)), room));
  s.stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
  s.stream.avail_out = static_cast<uInt>(want);
  // Goes on until at least one byte is made, because a result of 0 means the end. zlib may use up
  // input, such as a header, without making output.
  while (s.stream.avail_out == want) {
    if (s.stream.avail_in == 0) {
      TRY(const bool more, s.feed());
      if (!more) return Fail(EndsEarly(s.wrapping));
    }
    const int code = inflate(&s.stream, Z_NO_FLUSH);
    if (code == Z_STREAM_END) {
      // A gzip file is a series of members, each a whole stream: the text goes on in the next
      // one, if any follows. Zlib and raw data end with their one stream.
      if (s.wrapping != Wrapping::kGzip) {
        s.ended = true;
        break;
      }
      // The next member may begin in the next piece of input, so an empty input is refilled before
      // the end is declared.
      if (s.stream.avail_in == 0) {
        TRY(const bool more, s.feed());
        if (!more) {
          s.ended = true;
          break;
        }
      }
      // The reset keeps the remaining input and the output position but expects a new gzip header,
      // so other bytes after a member fail as damaged.
      if (inflateReset(&s.stream) != Z_OK) return Fail(zlibError(s.wrapping, s.stream, Z_STREAM_ERROR));
      continue;
    }
    // Z_BUF_ERROR only means that no progress was possible, and the loop goes on. Z_NEED_DICT does
    // fail here: data that wants a preset dictionary is refused.
    if (code != Z_OK && code != Z_BUF_ERROR) return Fail(zlibError(s.wrapping, s.stream, code));
  }
  const size_t made = want - s.stream.avail_out;
  s.total += static_cast<int64_t>(made);
  if (s.total > s.limit) return Fail(TooLarge(s.wrapping, s.limit));
  return made;
}

struct DeflateWriter::State {
  files::Writer& sink;
  Wrapping wrapping;
  z_stream stream{};
  bool ready = false;
  bool finished = false;
  std::array<std::byte, kChunk> output;

  State(files::Writer& sink, Wrapping wrapping, int level) : sink(sink), wrapping(wrapping) {
    // Level aside, these are the settings of zlib's compress2. Changing them would change the
    // bytes written, which must match that function's for the map format.
    ready = deflateInit2(&stream, level, Z_DEFLATED, windowBits(wrapping), 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  // Releases memory but writes nothing: without Finish, the sink is left with an unended stream.
  ~State() {
    if (ready) deflateEnd(&stream);
  }

  Result<void> pump(std::span<const std::byte> bytes, int flush) {
    if (!ready) return Fail("archive: {}: cannot start compressing", NameOf(wrapping));
    if (finished) return Fail(kClosed, "archive: {} stream already finished", NameOf(wrapping));
    // The length must fit zlib's 32-bit count, which Write ensures by cutting large input.
    stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
      stream.next_out = reinterpret_cast<Bytef*>(output.data());
      stream.avail_out = static_cast<uInt>(output.size());
      const int code = deflate(&stream, flush);
      // Z_BUF_ERROR is let through: it comes when there is nothing to do, as after an empty write.
      if (code == Z_STREAM_ERROR) return Fail(zlibError(wrapping, stream, code));
      const size_t made = output.size() - stream.avail_out;
      // zlib may hold input back to compress it better, so a write can pass without anything
      // reaching the sink.
      if (made > 0) TRY_VOID(sink.Write(std::span(output).first(made)));
      // Finishing lasts until zlib reports the end. Otherwise room left in the block shows that
      // all input was taken. If output fills the 65,536 bytes exactly, one more round makes
      // nothing and stops.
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
    // Pieces are 65,536 * 256 bytes, or 16 MiB: a write of 40 MiB goes as 16, 16 and 8.
    TRY_VOID(state_->pump(bytes.first(kChunk * 256), Z_NO_FLUSH));
    bytes = bytes.subspan(kChunk * 256);
  }
  // An empty write comes here too, so it still reports a writer that could not start or has
  // finished.
  return state_->pump(bytes, Z_NO_FLUSH);
}

Result<void> DeflateWriter::Finish() { return state_->pump({}, Z_FINISH); }

// Meant to follow Finish: bytes zlib still holds are dropped, while those already in the sink
// stay. The level and wrapping are kept.
Result<void> DeflateWriter::Reset() {
  if (!state_->ready) return Fail("archive: {}: cannot start compressing", NameOf(state_->wrapping));
  if (deflateReset(&state_->stream) != Z_OK)
    return Fail("archive: {}: cannot start again", NameOf(state_->wrapping));
  state_->finished = false;
  return {};
}

Result<std::string> Deflate(std::string_view data, Wrapping wrapping, int level) {
  files::StringWriter out;
  DeflateWriter writer(out, wrapping, level);
  TRY_VOID(writer.Write(files::AsBytes(data)));
  // Needed before Take, as the last compressed bytes may still be inside zlib.
  TRY_VOID(writer.Finish());
  return out.Take();
}

uint32_t Crc32(std::span<const std::byte> bytes, uint32_t running) {
  // zlib takes lengths as 32-bit numbers: longer spans go in pieces.
  uLong crc = running;
  // An empty span returns `running` unchanged. It must not reach crc32, which gives its starting
  // value for a null pointer.
  while (!bytes.empty()) {
    const size_t piece = std::min(bytes.size(), kMostAtOnce);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), uInt(piece));
    bytes = bytes.subspan(piece);
  }
  return uint32_t(crc);
}

}  // namespace tarvik::archive
