// The one-call Inflate: deflate data held whole in memory is decoded straight into the text that
// is returned, which is also the window that matches copy from. Most of the work is a loop that
// trusts nothing it reads but checks its room only once a symbol: it runs while eight bytes of
// input and the longest match (and a word more) of output remain. Near either end a careful loop
// takes one symbol at a time; past the end of the input it reads zero bits and counts them, so
// that a stream using any fails as cut short, never as damaged.

#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/archive/bits.h"
#include "foundation/archive/deflate.h"
#include "foundation/archive/huffman.h"
#include "foundation/archive/wrapping.h"

namespace tarvik::archive {
namespace {

namespace hf = huffman;

constexpr size_t kLongestMatch = 258;
constexpr size_t kFastRoom = kLongestMatch + 16;
constexpr size_t kFirstRoom = 4096;

// kNearEnd: the fast loop stopped short of the end of its block, near an end of input or output.
enum class Outcome { kDone, kEnded, kTooLarge, kCorrupt, kNearEnd };

struct Tables {
  std::array<uint32_t, hf::kLiteralTableSize> literals;
  std::array<uint32_t, hf::kDistanceTableSize> distances;
};

const Tables& fixedTables() {
  static const Tables fixed = [] {
    Tables tables;
    std::array<uint8_t, 288> literals;
    std::fill_n(literals.begin(), 144, 8);
    std::fill_n(literals.begin() + 144, 112, 9);
    std::fill_n(literals.begin() + 256, 24, 7);
    std::fill_n(literals.begin() + 280, 8, 8);
    std::array<uint8_t, 32> distances;
    distances.fill(5);
    hf::Build(hf::Alphabet::kLiterals, literals, tables.literals);
    hf::Build(hf::Alphabet::kDistances, distances, tables.distances);
    return tables;
  }();
  return fixed;
}

// Copies a match a word at a time where the distance allows, writing up to a word past its end,
// which the fast loop's room holds.
char* copyMatch(char* put, size_t distance, size_t length) {
  const char* from = put - distance;
  char* const end = put + length;
  if (distance >= 8) {
    do {
      std::memcpy(put, from, 8);
      put += 8;
      from += 8;
    } while (put < end);
  } else if (distance == 1) {
    const uint64_t run = 0x0101010101010101u * uint8_t(*from);
    do {
      std::memcpy(put, &run, 8);
      put += 8;
    } while (put < end);
  } else {
    while (put < end) *put++ = *from++;
  }
  return end;
}

class Inflater {
 public:
  Inflater(std::span<const std::byte> data, size_t most) : most_(most) {
    in_.in = reinterpret_cast<const uint8_t*>(data.data());
    in_.end = in_.in + data.size();
    start_ = put_ = out_.data();
    // Growing copies all made so far: the first room is what deflate seldom passes on text,
    // eight times the input, within the limit. Pages of it never written are never touched.
    resize(std::min(most, std::max(kFirstRoom, 8 * data.size())));
  }

  Outcome Run(Wrapping wrapping);
  const char* Reason() const { return reason_; }
  bool AllRead() const { return in_.in == in_.end; }
  std::string Take() {
    out_.resize(made());
    return std::move(out_);
  }

 private:
  size_t left() const { return size_t(in_.end - in_.in); }
  Outcome corrupt(const char* reason) {
    if (in_.cut()) return Outcome::kEnded;
    reason_ = reason;
    return Outcome::kCorrupt;
  }

  void resize(size_t size) {
    const ptrdiff_t put = put_ - out_.data(), start = start_ - out_.data();
    // The size the operation is handed may be the larger capacity given: the size asked for is kept.
    out_.resize_and_overwrite(size, [size](char*, size_t) { return size; });
    put_ = out_.data() + put;
    start_ = out_.data() + start;
    stop_ = out_.data() + out_.size();
  }
  size_t made() const { return size_t(put_ - out_.data()); }
  // Room for `n` bytes more than made, at least twice the room there was, within the limit.
  void grow(size_t n) { resize(std::min(most_, std::max(made() + n, 2 * out_.size()))); }
  // Room for `n` more bytes, or false when they would pass the limit.
  bool room(size_t n) {
    if (size_t(stop_ - put_) >= n) return true;
    if (n > most_ - made()) return false;
    grow(n);
    return true;
  }
  // More room for the fast loop, where the limit allows it.
  void widen() {
    if (size_t(stop_ - put_) < kFastRoom && out_.size() < most_) grow(kFastRoom);
  }

  Outcome member(Wrapping wrapping);
  Outcome gzipHeader();
  Outcome blocks();
  Outcome stored();
  Outcome dynamicTables(Tables& tables);
  Outcome codes(const Tables& tables);
  Outcome fast(const Tables& tables);

  Bits in_{};
  std::string out_;
  char* start_ = nullptr;  // where the current stream's text begins: no match reaches before it
  char* put_ = nullptr;
  char* stop_ = nullptr;
  size_t most_;
  const char* reason_ = "";
};

Outcome Inflater::Run(Wrapping wrapping) {
  if (wrapping != Wrapping::kGzip) return member(wrapping);
  // Gzip members follow one another to the end of the input, their texts joined.
  do {
    start_ = put_;
    if (const Outcome outcome = member(wrapping); outcome != Outcome::kDone) return outcome;
  } while (in_.in != in_.end);
  return Outcome::kDone;
}

uint32_t readBig32(const uint8_t* at) { return uint32_t(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3]; }
uint32_t readLittle32(const uint8_t* at) { return uint32_t(at[3]) << 24 | at[2] << 16 | at[1] << 8 | at[0]; }

Outcome Inflater::member(Wrapping wrapping) {
  if (wrapping == Wrapping::kZlib) {
    if (left() < 2) return Outcome::kEnded;
    const unsigned method = in_.in[0], flags = in_.in[1];
    if ((method << 8 | flags) % 31 != 0) return corrupt("incorrect header check");
    if ((method & 15) != 8) return corrupt("unknown compression method");
    if ((method >> 4) + 8 > 15) return corrupt("invalid window size");
    if (flags & 0x20) return left() < 6 ? Outcome::kEnded : corrupt("need dictionary");
    in_.in += 2;
  } else if (wrapping == Wrapping::kGzip) {
    if (const Outcome outcome = gzipHeader(); outcome != Outcome::kDone) return outcome;
  }
  if (const Outcome outcome = blocks(); outcome != Outcome::kDone) return outcome;
  in_.toByte();
  const std::span<const std::byte> text = std::as_bytes(std::span(start_, put_));
  if (wrapping == Wrapping::kZlib) {
    if (left() < 4) return Outcome::kEnded;
    if (readBig32(in_.in) != Adler32(text)) return corrupt("incorrect data check");
    in_.in += 4;
  } else if (wrapping == Wrapping::kGzip) {
    // The CRC is looked at as soon as it is there, before the length.
    if (left() < 4) return Outcome::kEnded;
    if (readLittle32(in_.in) != Crc32(text)) return corrupt("incorrect data check");
    if (left() < 8) return Outcome::kEnded;
    if (readLittle32(in_.in + 4) != uint32_t(text.size())) return corrupt("incorrect length check");
    in_.in += 8;
  }
  return Outcome::kDone;
}

Outcome Inflater::gzipHeader() {
  constexpr unsigned kHeaderCrc = 2, kExtra = 4, kName = 8, kComment = 16;
  const uint8_t* const begin = in_.in;
  if (left() < 2) return Outcome::kEnded;
  if (in_.in[0] != 0x1f || in_.in[1] != 0x8b) return corrupt("incorrect header check");
  if (left() < 4) return Outcome::kEnded;
  if (in_.in[2] != 8) return corrupt("unknown compression method");
  const unsigned flags = in_.in[3];
  if (flags & 0xe0) return corrupt("unknown header flags set");
  if (left() < 10) return Outcome::kEnded;
  in_.in += 10;
  if (flags & kExtra) {
    if (left() < 2) return Outcome::kEnded;
    const size_t length = size_t(in_.in[0]) | size_t(in_.in[1]) << 8;
    if (left() - 2 < length) return Outcome::kEnded;
    in_.in += 2 + length;
  }
  for (const unsigned text : {kName, kComment}) {
    if ((flags & text) == 0) continue;
    const uint8_t* const zero = std::find(in_.in, in_.end, uint8_t{0});
    if (zero == in_.end) return Outcome::kEnded;
    in_.in = zero + 1;
  }
  if (flags & kHeaderCrc) {
    if (left() < 2) return Outcome::kEnded;
    const uint32_t crc = Crc32(std::as_bytes(std::span(begin, in_.in)));
    if ((crc & 0xffff) != (unsigned(in_.in[0]) | unsigned(in_.in[1]) << 8))
      return corrupt("header crc mismatch");
    in_.in += 2;
  }
  return Outcome::kDone;
}

Outcome Inflater::blocks() {
  Tables dynamic;
  for (;;) {
    in_.refillCarefully();
    const bool last = in_.bits & 1;
    const unsigned type = (in_.bits >> 1) & 3;
    in_.drop(3);
    if (in_.cut()) return Outcome::kEnded;
    Outcome outcome;
    switch (type) {
      case 0:
        outcome = stored();
        break;
      case 1:
        outcome = codes(fixedTables());
        break;
      case 2:
        outcome = dynamicTables(dynamic);
        if (outcome == Outcome::kDone) outcome = codes(dynamic);
        break;
      default:
        return corrupt("invalid block type");
    }
    if (outcome != Outcome::kDone) return outcome;
    if (last) return Outcome::kDone;
  }
}

Outcome Inflater::stored() {
  in_.toByte();
  if (left() < 4) return Outcome::kEnded;
  const size_t length = size_t(in_.in[0]) | size_t(in_.in[1]) << 8;
  if ((length ^ 0xffff) != (size_t(in_.in[2]) | size_t(in_.in[3]) << 8))
    return corrupt("invalid stored block lengths");
  in_.in += 4;
  // As much as the input holds is copied, then the limit is looked at before the input's end.
  const size_t have = std::min(length, left());
  if (!room(have)) return Outcome::kTooLarge;
  std::memcpy(put_, in_.in, have);
  put_ += have;
  in_.in += have;
  return have == length ? Outcome::kDone : Outcome::kEnded;
}

Outcome Inflater::dynamicTables(Tables& tables) {
  in_.refillCarefully();
  const unsigned literals = unsigned(in_.bits & 31) + 257;
  const unsigned distances = unsigned((in_.bits >> 5) & 31) + 1;
  const unsigned codeLengths = unsigned((in_.bits >> 10) & 15) + 4;
  in_.drop(14);
  if (in_.cut()) return Outcome::kEnded;
  if (literals > 286 || distances > 30) return corrupt("too many length or distance symbols");

  constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::array<uint8_t, 19> lengthsOfLengths{};
  for (unsigned i = 0; i < codeLengths; ++i) {
    if (in_.count < 3) in_.refillCarefully();
    lengthsOfLengths[kOrder[i]] = uint8_t(in_.bits & 7);
    in_.drop(3);
  }
  if (in_.cut()) return Outcome::kEnded;
  std::array<uint32_t, hf::kCodeLengthTableSize> lengthCode;
  if (!hf::Build(hf::Alphabet::kCodeLengths, lengthsOfLengths, lengthCode))
    return corrupt("invalid code lengths set");

  // The literal and distance lengths run on as one sequence: a repeat may cross from one to the
  // other. A symbol's kind is not looked at: the only code-length code with unused entries is
  // the one of no codes, whose every entry reads as a zero of one bit, so that its lengths run
  // out of input or end with no end of block, as the reference decoder has it.
  std::array<uint8_t, 286 + 30> lengths;
  const unsigned total = literals + distances;
  for (unsigned at = 0; at < total;) {
    in_.refillCarefully();  // the longest step is a 7-bit code and 7 extra bits
    const unsigned symbol = hf::ValueOf(in_.take(lengthCode.data(), hf::kCodeLengthBits));
    if (symbol < 16) {
      if (in_.cut()) return Outcome::kEnded;
      lengths[at++] = uint8_t(symbol);
      continue;
    }
    static constexpr struct {
      unsigned bits, least;
    } kRepeats[] = {{2, 3}, {3, 3}, {7, 11}};
    const auto [bits, least] = kRepeats[symbol - 16];
    const unsigned times = least + unsigned(in_.bits & Bits::mask(bits));
    in_.drop(bits);
    if (in_.cut()) return Outcome::kEnded;
    if (symbol == 16 && at == 0) return corrupt("invalid bit length repeat");
    if (times > total - at) return corrupt("invalid bit length repeat");
    const uint8_t repeated = symbol == 16 ? lengths[at - 1] : 0;
    std::fill_n(lengths.begin() + at, times, repeated);
    at += times;
  }
  if (lengths[256] == 0) return corrupt("invalid code -- missing end-of-block");
  const std::span<const uint8_t> all(lengths.data(), total);
  if (!hf::Build(hf::Alphabet::kLiterals, all.first(literals), tables.literals))
    return corrupt("invalid literal/lengths set");
  if (!hf::Build(hf::Alphabet::kDistances, all.subspan(literals), tables.distances))
    return corrupt("invalid distances set");
  return Outcome::kDone;
}

Outcome Inflater::codes(const Tables& tables) {
  for (;;) {
    widen();
    if (left() >= 8 && size_t(stop_ - put_) >= kFastRoom) {
      if (const Outcome outcome = fast(tables); outcome != Outcome::kNearEnd) return outcome;
      continue;
    }
    // One symbol with every check, near an end of the input or the output.
    in_.refillCarefully();
    const uint32_t entry = in_.take(tables.literals.data(), hf::kLiteralBits);
    if (in_.cut()) return Outcome::kEnded;
    if (entry & hf::kLiteral) {
      if (!room(1)) return Outcome::kTooLarge;
      *put_++ = char(hf::ValueOf(entry));
      continue;
    }
    if (entry & hf::kEndOfBlock) return Outcome::kDone;
    if ((entry & hf::kMatch) == 0) return corrupt("invalid literal/length code");
    const size_t length = in_.extra(entry);
    const uint32_t far = in_.take(tables.distances.data(), hf::kDistanceBits);
    if (in_.cut()) return Outcome::kEnded;
    if ((far & hf::kMatch) == 0) return corrupt("invalid distance code");
    const size_t distance = in_.extra(far);
    if (in_.cut()) return Outcome::kEnded;
    if (distance > size_t(put_ - start_)) return corrupt("invalid distance too far back");
    if (!room(length)) return Outcome::kTooLarge;
    const char* from = put_ - distance;
    for (size_t i = 0; i < length; ++i) *put_++ = *from++;
  }
}

// One refill gives 56 bits or more, enough for a length code, its extra bits, a distance code
// and its extra bits (15 + 5 + 15 + 13).
Outcome Inflater::fast(const Tables& tables) {
  const uint32_t* const literals = tables.literals.data();
  const uint32_t* const distances = tables.distances.data();
  Bits in = in_;
  char* put = put_;
  const char* const start = start_;
  const char* const stop = stop_;
  Outcome outcome = Outcome::kNearEnd;
  while (in.end - in.in >= 8 && size_t(stop - put) >= kFastRoom) {
    in.refill();
    const uint32_t entry = in.take(literals, hf::kLiteralBits);
    if (entry & hf::kLiteral) {
      *put++ = char(hf::ValueOf(entry));
      continue;
    }
    if ((entry & hf::kMatch) == 0) {
      outcome = entry & hf::kEndOfBlock ? Outcome::kDone : Outcome::kCorrupt;
      reason_ = "invalid literal/length code";
      break;
    }
    const size_t length = in.extra(entry);
    const uint32_t far = in.take(distances, hf::kDistanceBits);
    if ((far & hf::kMatch) == 0) {
      outcome = Outcome::kCorrupt;
      reason_ = "invalid distance code";
      break;
    }
    const size_t distance = in.extra(far);
    if (distance > size_t(put - start)) {
      outcome = Outcome::kCorrupt;
      reason_ = "invalid distance too far back";
      break;
    }
    put = copyMatch(put, distance, length);
  }
  in_ = in;
  put_ = put;
  return outcome;
}

}  // namespace

Result<std::string> Inflate(std::span<const std::byte> data, Wrapping wrapping, int64_t limit) {
  Inflater inflater(data, size_t(std::max<int64_t>(limit, 0)));
  switch (inflater.Run(wrapping)) {
    case Outcome::kDone:
    case Outcome::kNearEnd:
      break;
    case Outcome::kEnded:
      return Fail(EndsEarly(wrapping));
    case Outcome::kTooLarge:
      return Fail(TooLarge(wrapping, limit));
    case Outcome::kCorrupt:
      return Fail(Damaged(wrapping, inflater.Reason()));
  }
  // Even no text at all is more than a limit below zero allows.
  if (limit < 0) return Fail(TooLarge(wrapping, limit));
  if (!inflater.AllRead())
    return Fail(kCorrupt, "archive: bytes after the end of the {} data", NameOf(wrapping));
  return inflater.Take();
}

Result<std::string> Inflate(std::string_view data, Wrapping wrapping, int64_t limit) {
  return Inflate(files::AsBytes(data), wrapping, limit);
}

}  // namespace tarvik::archive
