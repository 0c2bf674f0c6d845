// The one-call Inflate against zlib's streaming one (InflateReader), which stands as the reference:
// the same text from every kind of block and setting, the same refusal of damaged streams.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/archive/deflate.h"
#include "foundation/archive/wrapping.h"

namespace tarvik::archive {
namespace {

// Runs the whole-buffer decoder and a zlib-backed reader on the same bytes and compares what they
// give as one string, text or error. Compressed input comes either from zlib itself, through the
// two packing helpers, or bit by bit from a small writer that can spell streams no compressor
// would make. The tests go from well-formed streams, through output limits and cut input, to
// handmade faults and random damage. Random data comes from generators with fixed seeds, so a
// failure comes back on the next run.
constexpr Wrapping kWrappings[] = {Wrapping::kZlib, Wrapping::kRaw, Wrapping::kGzip};

// The sign and size tell zlib the framing: 15 is a 32 KiB window with a zlib header, a negative
// value the same window with no header, and 31 is 15 + 16, which asks for gzip.
int windowBitsOf(Wrapping wrapping) {
  return wrapping == Wrapping::kZlib ? 15 : wrapping == Wrapping::kRaw ? -15 : 31;
}

// What the one-call form gave when it read through zlib: the reader's text, refused when bytes follow.
Result<std::string> reference(std::string_view data, Wrapping wrapping, int64_t limit) {
  InflateReader reader(files::AsBytes(data), wrapping, limit);
  // A limit below zero is raised to zero before the cast, since as a size_t it would turn into a
  // huge one; the reader itself still gets the limit as given.
  TRY(std::string out, files::ReadAll(reader, size_t(std::max<int64_t>(limit, 0)), 4 * data.size()));
  // The message has to match the one in Inflate word for word, because the tests compare error
  // texts.
  if (reader.Unused() != 0) {
    return Fail(kCorrupt, "archive: bytes after the end of the {} data", NameOf(wrapping));
  }
  return out;
}

// Folds success and failure into one comparable string. The prefix keeps decoded text apart from
// an error's message, and a mismatch prints both sides readably.
std::string outcome(const Result<std::string>& result) {
  return result ? "text: " + *result : result.error().Text();
}

// Compresses in three pieces with three settings, each piece ending its blocks: stored, then
// dynamic, then fixed blocks in one stream.
std::string packMixed(std::string_view text, Wrapping wrapping) {
  // Zeroed fields leave the allocator pointers null, which makes zlib use its own allocator.
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 0, Z_DEFLATED, windowBitsOf(wrapping), 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(compressBound(text.size()) + 64, '\0');
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  const size_t third = text.size() / 3;
  // The first pair repeats what deflateInit2 was given, so the loop changes settings only from the
  // second piece on.
  const std::pair<int, int> settings[] = {{0, Z_DEFAULT_STRATEGY}, {9, Z_DEFAULT_STRATEGY}, {1, Z_FIXED}};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      EXPECT_EQ(deflateParams(&stream, settings[i].first, settings[i].second), Z_OK);
    }
    // The last piece takes what the division leaves over: a text of one byte gives a third of 0,
    // so two empty pieces and then the byte.
    const std::string_view piece = i < 2 ? text.substr(i * third, third) : text.substr(2 * third);
    stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(piece.data()));
    stream.avail_in = uInt(piece.size());
    // A full flush ends the piece's blocks on a byte boundary and lets no later match reach back
    // across it. Flushing and finishing return different codes on success, so the check only rules
    // out a stream error.
    EXPECT_NE(deflate(&stream, i < 2 ? Z_FULL_FLUSH : Z_FINISH), Z_STREAM_ERROR);
  }
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string pack(std::string_view text, Wrapping wrapping, int level, int strategy) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, windowBitsOf(wrapping), 9, strategy), Z_OK);
  // The bound is asked for after the stream is set up, as it depends on the settings. The room
  // must hold everything, since a single Z_FINISH call is expected to reach the end of the stream.
  std::string out(deflateBound(&stream, text.size()) + 64,
                  '\0');  // the bound is short for tiny fixed-code streams
  stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(text.data()));
  stream.avail_in = uInt(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Callers pick samples by position, 0 for the noise and 1 for the text, so the order matters. The
// generator is made anew in each call, so every call returns the same data.
std::vector<std::pair<std::string, std::string>> samples() {
  std::mt19937 random(7);
  std::string noise(40'000, '\0');
  for (char& c : noise) c = char(random());
  std::string text;
  // Lines share their words but end in the text's size so far, so matches and fresh literals
  // alternate. At 150,000 bytes or more, level 0 needs at least three stored blocks, as one holds
  // at most 65,535.
  while (text.size() < 150'000)
    text += fmt::format("local tile{} = map[{}] -- {}\n", random() % 97, random() % 13, text.size());
  // Runs of up to 299 equal letters favour matches at distance 1, which copyMatch handles apart
  // from the others, and can pass the longest match of 258.
  std::string runs;
  while (runs.size() < 80'000) runs.append(random() % 300, char('a' + random() % 3));
  return {{"noise", noise}, {"text", text}, {"runs", runs}, {"one byte", "x"}, {"nothing", ""}};
}

TEST(InflateWhole, GivesZlibsTextForEveryLevelStrategyAndWrapping) {
  // The strategies steer the decoder down different paths: Z_HUFFMAN_ONLY makes no matches, Z_RLE
  // only matches at distance 1, and Z_FIXED never sends a dynamic code.
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (const auto& [name, text] : samples()) {
    for (const Wrapping wrapping : kWrappings) {
      SCOPED_TRACE(name + " in " + std::to_string(int(wrapping)));
      // The limit is exactly the text's size, so the output buffer cannot grow past it and the
      // last bytes must come through the careful loop.
      EXPECT_EQ(Inflate(packMixed(text, wrapping), wrapping, int64_t(text.size())).value(), text);
      // Ten levels and five strategies for each of five samples in three wrappings make 750
      // streams; the assertion stops at the first that differs.
      for (int level = 0; level <= 9; ++level)
        for (const int strategy : strategies)
          ASSERT_EQ(Inflate(pack(text, wrapping, level, strategy), wrapping, int64_t(text.size())).value(),
                    text)
              << "level " << level << " strategy " << strategy;
    }
  }
}

TEST(InflateWhole, StopsExactlyAtTheLimit) {
  const std::string text = samples()[1].second;
  for (const Wrapping wrapping : kWrappings) {
    // The limit is checked separately for stored bytes, single literals and matches; stored, fixed
    // and dynamic blocks together bring these into play.
    for (const std::string& packed : {packMixed(text, wrapping), pack(text, wrapping, 0, Z_DEFAULT_STRATEGY),
                                      pack(text, wrapping, 6, Z_DEFAULT_STRATEGY)}) {
      EXPECT_EQ(Inflate(packed, wrapping, int64_t(text.size())).value(), text);
      // One byte less than the text must be refused, with the same message as the reader's and as
      // an error of the too-large kind.
      const auto over = Inflate(packed, wrapping, int64_t(text.size()) - 1);
      EXPECT_EQ(outcome(over), outcome(reference(packed, wrapping, int64_t(text.size()) - 1)));
      EXPECT_TRUE(over.error().Is(kTooLarge));
    }
    // Below zero even no text is too much, as the reader has it.
    const std::string empty = pack("", wrapping, 6, Z_DEFAULT_STRATEGY);
    // Inflate decodes with the limit raised to 0, which an empty stream meets, and only afterwards
    // refuses the negative limit.
    EXPECT_EQ(outcome(Inflate(empty, wrapping, -1)), outcome(reference(empty, wrapping, -1)));
  }
}

TEST(InflateWhole, ACutStreamEndsEarlyAtEveryByte) {
  // Kept short because every prefix is decoded from its start. Of the 3,500 bytes the last piece
  // gets 1,168, 668 of text and 500 of noise, so the fixed blocks also carry nine-bit literals.
  const std::string text = samples()[1].second.substr(0, 3000) + samples()[0].second.substr(0, 500);
  for (const Wrapping wrapping : kWrappings) {
    const std::string packed = packMixed(text, wrapping);
    // Begins with no input at all and stops one byte short of the whole stream.
    for (size_t size = 0; size < packed.size(); ++size) {
      const auto cut = Inflate(std::string_view(packed).substr(0, size), wrapping, 1 << 20);
      ASSERT_FALSE(cut.has_value()) << size;
      // Zero bits are read past the end, and seven zeros are the fixed code's end of block. Unless
      // those bits were counted, a cut raw stream could pass for a finished one.
      ASSERT_TRUE(cut.error().Is(kUnexpectedEnd)) << size << ": " << cut.error().Text();
    }
  }
}

// Writes bits from the low end of each byte up, as deflate data holds them; prefix codes go
// from their first bit.
class BitWriter {
 public:
  // A count past the value's 32 bits writes zeros for the rest.
  BitWriter& Bits(uint32_t value, int count) {
    // The test of i comes first because shifting a 32-bit value by 32 or more is undefined.
    for (int i = 0; i < count; ++i) bit(i < 32 && ((value >> i) & 1));
    return *this;
  }
  BitWriter& Code(uint32_t code, int length) {
    // The highest bit goes out first: 0x7ffe in 15 bits is fourteen ones and then a zero.
    for (int i = length - 1; i >= 0; --i) bit((code >> i) & 1);
    return *this;
  }
  // Symbols of the fixed literal/length code, and fixed distance codes.
  BitWriter& Fixed(int symbol) {
    // The bases follow from canonical order. The 24 seven-bit codes are 0 to 23, so eight-bit
    // codes start at 24 * 2 = 0x30; 152 of those end before 200, so nine-bit codes start at 200 *
    // 2 = 0x190.
    if (symbol < 144) return Code(0x30 + symbol, 8);
    if (symbol < 256) return Code(0x190 + symbol - 144, 9);
    if (symbol < 280) return Code(symbol - 256, 7);
    return Code(0xc0 + symbol - 280, 8);
  }
  // Writes no extra bits: symbols 0 to 3 need none, and others need them added by the caller.
  // Symbols 30 and 31 can be written too, though they stand for no distance.
  BitWriter& Distance(int symbol) { return Code(symbol, 5); }
  // A dynamic block's header whose code-length code gives 18 two bits, 16 and 17 three and the
  // lengths 0-15 five; the steps are code-length symbols with their extra bits' values.
  BitWriter& Dynamic(bool last, int literals, int distances, const std::vector<std::pair<int, int>>& steps) {
    // The counts are stored less their minimums, so 287 literals or 31 distances still fit in five
    // bits as 30. All 19 code-length lengths are sent.
    Bits(last, 1).Bits(2, 2).Bits(literals - 257, 5).Bits(distances - 1, 5).Bits(19 - 4, 4);
    for (const int symbol : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15})
      Bits(symbol == 18 ? 2 : symbol >= 16 ? 3 : 5, 3);
    for (const auto& [symbol, extra] : steps) {
      // Canonical order gives 18 the code 00, 16 and 17 the codes 010 and 011, and the lengths 0
      // to 15 the five-bit codes from 16 up. Steps are not checked against the counts, so a test
      // can write a repeat that runs too far.
      if (symbol == 18)
        Code(0, 2).Bits(extra, 7);
      else if (symbol >= 16)
        Code(symbol - 14, 3).Bits(extra, symbol == 16 ? 2 : 3);
      else
        Code(16 + symbol, 5);
    }
    return *this;
  }
  std::string Take() {
    // Pads the last byte with zero bits. The partial byte is not cleared, so this is called once,
    // after all writing.
    if (used_ != 0) out_ += char(partial_);
    return out_;
  }

 private:
  void bit(unsigned value) {
    // Takes only 0 or 1, as a larger value would spill into the bits above.
    partial_ |= value << used_;
    if (++used_ == 8) {
      out_ += char(partial_);
      partial_ = used_ = 0;
    }
  }
  std::string out_;
  unsigned partial_ = 0, used_ = 0;
};

// Code-length steps giving each symbol in `lengths` its length, the other symbols none.
std::vector<std::pair<int, int>> lengths(int count, const std::vector<std::pair<int, int>>& given) {
  // A length of 0 to 15 is its own code-length symbol, so each symbol takes one step and no
  // repeats are used. Every symbol given must be below the count.
  std::vector<std::pair<int, int>> steps(count, {0, 0});
  for (const auto& [symbol, length] : given) steps[symbol] = {length, 0};
  return steps;
}

std::vector<std::pair<int, int>> operator+(std::vector<std::pair<int, int>> a,
                                           const std::vector<std::pair<int, int>>& b) {
  // Puts the distance lengths straight after the literal ones, the single sequence a dynamic
  // header holds.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string gzipOf(const std::string& raw, std::string_view text) {
  const uint32_t crc = Crc32(files::AsBytes(text)), size = uint32_t(text.size());
  // The length is passed because the header contains zero bytes, at which a plain literal would
  // end. With no flags set, the deflate data follows at byte 10.
  std::string out("\x1f\x8b\x08\x00\0\0\0\0\0\xff", 10);
  out += raw;
  // The CRC and then the size, each low byte first, as member() reads them.
  for (const uint32_t word : {crc, size})
    for (int i = 0; i < 4; ++i) out += char(word >> (8 * i));
  return out;
}

// A member whose header has every optional field: extra bytes, a name, a comment and its own CRC.
std::string gzipWithFields(bool rightHeaderCrc) {
  // The flags 0x1e are 2 + 4 + 8 + 16, all four optional fields. The 28 bytes are 10 of header, 2
  // of extra length, 3 of extra data, 5 of name and 8 of comment, with their zeros.
  std::string header("\x1f\x8b\x08\x1e\0\0\0\0\0\xff\x03\0abcname\0comment\0", 28);
  // The checksum covers all header bytes before it, and only its low 16 bits are stored; the
  // flipped bit is the lowest, so it lands in them.
  const uint32_t crc = Crc32(files::AsBytes(header)) ^ (rightHeaderCrc ? 0 : 1);
  header += char(crc);
  header += char(crc >> 8);
  const std::string plain = Deflate("a", Wrapping::kGzip).value();
  // Drops the ten-byte header of a plain member and keeps its data and trailer.
  return header + plain.substr(10);
}

struct Hostile {
  const char* name;
  Wrapping wrapping;
  std::string data;
  std::string outcome;  // the whole error text, or "text: " and the text
};

std::vector<Hostile> hostileStreams() {
  // Literal 'a' one bit, the end of the block two, length 3 two; one distance code, of one bit.
  const auto aEndThree = lengths(258, {{'a', 1}, {256, 2}, {257, 2}});
  // Codes of every length from 1 to 15 bits, two of the longest, for the second-level tables.
  std::vector<std::pair<int, int>> long15;
  // Lengths 1 to 15 and a second 15 fill the code space exactly: the last two codes are 0x7ffe for
  // symbol 14 and 0x7fff for the end of block. Lengths above 11 go through a second-level table.
  for (int symbol = 0; symbol < 15; ++symbol) long15.emplace_back(symbol, symbol + 1);
  long15.emplace_back(256, 15);
  // The zlib rows put another header before this stream's body. 0x7785, 0x8898 and 0x78bb are all
  // multiples of 31, so they pass the header check and reach the method, window and dictionary
  // checks; 0x789d leaves 1 and fails at once.
  const std::string zlibA = Deflate("a", Wrapping::kZlib).value();
  const std::string gzipA = Deflate("a", Wrapping::kGzip).value();
  std::string badAdler = zlibA, badCrc = gzipA, badSize = gzipA, badFlags = gzipA;
  badAdler.back() ^= 1;
  // The trailer is four bytes of CRC and four of size, so the fifth byte from the end is the CRC's
  // last. The size's last byte is changed separately, leaving the CRC right so that the length
  // check is reached.
  badCrc[badCrc.size() - 5] ^= 1;
  badSize[badSize.size() - 1] ^= 1;
  badFlags[3] = char(0x20);
  const std::string raw = "archive: bad deflate data: ";
  // Some rows rest on counts. In the repeat past the last length, 257 + 1 lengths are due; the
  // first step fills 11 + 127 = 138, leaving 120, and the second asks for 138 again. With the
  // empty code-length code, 26 zero bits are 14 of counts and four 3-bit lengths, then each of 258
  // lengths reads one zero bit; 250 bits, even padded to a byte, run out first.
  return {
      {"block type 3", Wrapping::kRaw, BitWriter().Bits(1, 1).Bits(3, 2).Take(), raw + "invalid block type"},
      {"stored lengths differ", Wrapping::kRaw, std::string("\x01\x05\x00\x00\x00", 5) + "hello",
       raw + "invalid stored block lengths"},
      {"stored block longer than its input", Wrapping::kRaw, std::string("\x01\x05\x00\xfa\xff", 5) + "hel",
       "archive: deflate data ends early"},
      {"match before the start", Wrapping::kRaw,
       BitWriter().Bits(1, 1).Bits(1, 2).Fixed(257).Distance(0).Take(),
       raw + "invalid distance too far back"},
      {"match one past the start", Wrapping::kRaw,
       BitWriter().Bits(1, 1).Bits(1, 2).Fixed('x').Fixed('y').Fixed(257).Distance(2).Fixed(256).Take(),
       raw + "invalid distance too far back"},
      {"fixed length symbol 286", Wrapping::kRaw, BitWriter().Bits(1, 1).Bits(1, 2).Fixed(286).Take(),
       raw + "invalid literal/length code"},
      {"fixed distance symbol 30", Wrapping::kRaw,
       BitWriter().Bits(1, 1).Bits(1, 2).Fixed('x').Fixed(257).Distance(30).Take(),
       raw + "invalid distance code"},
      {"too many length symbols", Wrapping::kRaw, BitWriter().Dynamic(true, 287, 1, {}).Take(),
       raw + "too many length or distance symbols"},
      {"too many distance symbols", Wrapping::kRaw, BitWriter().Dynamic(true, 257, 31, {}).Take(),
       raw + "too many length or distance symbols"},
      {"code-length code over-subscribed", Wrapping::kRaw,
       BitWriter()
           .Bits(1, 1)
           .Bits(2, 2)
           .Bits(0, 5)
           .Bits(0, 5)
           .Bits(0, 4)
           .Bits(1, 3)
           .Bits(1, 3)
           .Bits(1, 3)
           .Bits(1, 3)
           .Take(),
       raw + "invalid code lengths set"},
      {"code-length code incomplete", Wrapping::kRaw,
       BitWriter().Bits(1, 1).Bits(2, 2).Bits(0, 5).Bits(0, 5).Bits(0, 4).Bits(1, 3).Bits(0, 9).Take(),
       raw + "invalid code lengths set"},
      {"code-length code empty", Wrapping::kRaw,
       BitWriter().Bits(1, 1).Bits(2, 2).Bits(0, 26).Bits(0, 258).Take(),
       raw + "invalid code -- missing end-of-block"},
      {"code-length code empty, cut short", Wrapping::kRaw,
       BitWriter().Bits(1, 1).Bits(2, 2).Bits(0, 26).Bits(0, 250).Take(), "archive: deflate data ends early"},
      {"repeat with nothing before", Wrapping::kRaw, BitWriter().Dynamic(true, 257, 1, {{16, 0}}).Take(),
       raw + "invalid bit length repeat"},
      {"repeat past the last length", Wrapping::kRaw,
       BitWriter().Dynamic(true, 257, 1, {{18, 127}, {18, 127}, {17, 0}}).Take(),
       raw + "invalid bit length repeat"},
      {"no end of block", Wrapping::kRaw, BitWriter().Dynamic(true, 257, 1, lengths(258, {{'a', 1}})).Take(),
       raw + "invalid code -- missing end-of-block"},
      {"literal code over-subscribed", Wrapping::kRaw,
       BitWriter()
           .Dynamic(true, 257, 1, lengths(257, {{'a', 1}, {'b', 1}, {256, 1}}) + lengths(1, {{0, 1}}))
           .Take(),
       raw + "invalid literal/lengths set"},
      {"literal code incomplete", Wrapping::kRaw,
       BitWriter().Dynamic(true, 257, 1, lengths(257, {{'a', 1}, {256, 2}}) + lengths(1, {{0, 1}})).Take(),
       raw + "invalid literal/lengths set"},
      {"fifteen-bit codes", Wrapping::kRaw,
       BitWriter()
           .Dynamic(true, 257, 1, lengths(257, long15) + lengths(1, {{0, 1}}))
           .Code(0x7ffe, 15)
           .Code(0x7fff, 15)
           .Take(),
       "text: \x0e"},
      {"distance code incomplete", Wrapping::kRaw,
       BitWriter().Dynamic(true, 258, 2, aEndThree + lengths(2, {{0, 2}})).Take(),
       raw + "invalid distances set"},
      {"lone distance code used", Wrapping::kRaw,
       BitWriter()
           .Dynamic(true, 258, 1, aEndThree + lengths(1, {{0, 1}}))
           .Code(0, 1)
           .Code(3, 2)
           .Code(0, 1)
           .Code(2, 2)
           .Take(),
       "text: aaaa"},
      {"unused distance code", Wrapping::kRaw,
       BitWriter()
           .Dynamic(true, 258, 1, aEndThree + lengths(1, {{0, 1}}))
           .Code(0, 1)
           .Code(3, 2)
           .Code(1, 1)
           .Take(),
       raw + "invalid distance code"},
      {"zlib check bits", Wrapping::kZlib, "\x78\x9d" + zlibA.substr(2),
       "archive: bad zlib data: incorrect header check"},
      {"zlib method", Wrapping::kZlib, std::string("\x77\x85", 2) + zlibA.substr(2),
       "archive: bad zlib data: unknown compression method"},
      {"zlib window", Wrapping::kZlib, std::string("\x88\x98", 2) + zlibA.substr(2),
       "archive: bad zlib data: invalid window size"},
      {"zlib dictionary", Wrapping::kZlib, std::string("\x78\xbb\0\0\0\1", 6) + zlibA.substr(2),
       "archive: bad zlib data: need dictionary"},
      {"zlib checksum", Wrapping::kZlib, badAdler, "archive: bad zlib data: incorrect data check"},
      {"gzip magic", Wrapping::kGzip, "\x1f\x8c" + gzipA.substr(2),
       "archive: bad gzip data: incorrect header check"},
      {"gzip flags", Wrapping::kGzip, badFlags, "archive: bad gzip data: unknown header flags set"},
      {"gzip checksum", Wrapping::kGzip, badCrc, "archive: bad gzip data: incorrect data check"},
      {"gzip header with every field", Wrapping::kGzip, gzipWithFields(true), "text: a"},
      {"gzip header checksum", Wrapping::kGzip, gzipWithFields(false),
       "archive: bad gzip data: header crc mismatch"},
      {"gzip size", Wrapping::kGzip, badSize, "archive: bad gzip data: incorrect length check"},
      {"gzip checksum, the size cut off", Wrapping::kGzip, badCrc.substr(0, badCrc.size() - 2),
       "archive: bad gzip data: incorrect data check"},
      {"gzip match into the member before", Wrapping::kGzip,
       gzipA + gzipOf(BitWriter().Bits(1, 1).Bits(1, 2).Fixed(257).Distance(0).Fixed(256).Take(), "aaa"),
       "archive: bad gzip data: invalid distance too far back"},
  };
}

TEST(InflateWhole, RefusesHostileStreamsAsZlibDoes) {
  for (const Hostile& stream : hostileStreams()) {
    SCOPED_TRACE(stream.name);
    const auto expected = reference(stream.data, stream.wrapping, 1 << 20);
    const auto got = Inflate(stream.data, stream.wrapping, 1 << 20);
    EXPECT_EQ(outcome(got), outcome(expected));
    // Agreement with the reader alone would not show that a row reaches the check it is named for;
    // the spelled-out text does.
    EXPECT_EQ(outcome(got), stream.outcome);
  }
}

// Streams with bytes flipped here and there: damage found or not found, cut-short or damaged, the
// same outcome as through zlib.
TEST(InflateWhole, FaresWithDamagedStreamsAsZlibDoes) {
  std::mt19937 random(11);
  const std::string text = samples()[1].second.substr(0, 2000);
  for (const Wrapping wrapping : kWrappings) {
    for (const std::string& packed :
         {packMixed(text, wrapping), pack(text, wrapping, 9, Z_DEFAULT_STRATEGY)}) {
      // Three wrappings, two packings and 400 rounds give 2,400 damaged streams.
      for (int i = 0; i < 400; ++i) {
        std::string damaged = packed;
        // One to three flips; two may hit the same bit and cancel, which leaves a valid stream to
        // compare.
        for (int flips = 1 + int(random() % 3); flips-- > 0;)
          damaged[random() % damaged.size()] ^= char(1 << (random() % 8));
        // About one stream in four is also cut, possibly down to nothing.
        if (random() % 4 == 0) damaged.resize(random() % damaged.size());
        // The limit leaves 1,000 bytes above the text's 2,000, so damage that makes the output
        // grow can also end as too large, and the two must agree on which failure comes first.
        ASSERT_EQ(outcome(Inflate(damaged, wrapping, 3000)), outcome(reference(damaged, wrapping, 3000)))
            << i;
      }
    }
  }
}

}  // namespace
}  // namespace tarvik::archive
