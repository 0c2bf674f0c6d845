#include "foundation/archive/deflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace tarvik::archive {
namespace {

constexpr Wrapping kWrappings[] = {Wrapping::kZlib, Wrapping::kRaw, Wrapping::kGzip};

std::string sample() {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += fmt::format("tile {} ground {}\n", i, i % 7);
  return text;
}

TEST(Deflate, RoundTripsInEveryWrapping) {
  const std::string text = sample();
  for (const Wrapping wrapping : kWrappings) {
    const auto packed = Deflate(text, wrapping, kBestLevel);
    ASSERT_TRUE(packed.has_value());
    EXPECT_LT(packed->size(), text.size() / 4);
    EXPECT_EQ(Inflate(*packed, wrapping, text.size()).value(), text);
    EXPECT_EQ(Inflate(Deflate("", wrapping).value(), wrapping, 0).value(), "");
  }
}

TEST(Deflate, ZlibLevelNineMatchesZlibsOwnOneShot) {
  // The map format is compared byte for byte with files that zlib's compress2 wrote.
  const std::string text = sample();
  std::string expected(compressBound(text.size()), '\0');
  uLongf length = expected.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &length,
                      reinterpret_cast<const Bytef*>(text.data()), text.size(), 9),
            Z_OK);
  expected.resize(length);
  EXPECT_EQ(Deflate(text, Wrapping::kZlib, kBestLevel).value(), expected);
}

TEST(Deflate, AResetWriterStartsAnotherStreamEqualToAFreshOne) {
  // A finished stream takes no more bytes until the writer starts the next one.
  files::StringWriter out;
  DeflateWriter writer(out, Wrapping::kZlib, 1);
  ASSERT_TRUE(writer.Write(files::AsBytes("first")));
  ASSERT_TRUE(writer.Finish());
  EXPECT_FALSE(writer.Write(files::AsBytes("late")));
  ASSERT_TRUE(writer.Reset());
  ASSERT_TRUE(writer.Write(files::AsBytes(sample())));
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(out.Take(),
            Deflate("first", Wrapping::kZlib, 1).value() + Deflate(sample(), Wrapping::kZlib, 1).value());
}

TEST(Crc32, MatchesTheCheckValueAndContinuesAcrossPieces) {
  const std::string_view check = "123456789";
  EXPECT_EQ(Crc32(std::as_bytes(std::span(check.data(), check.size()))), 0xCBF43926u);
  const uint32_t first = Crc32(std::as_bytes(std::span(check.data(), 4)));
  EXPECT_EQ(Crc32(std::as_bytes(std::span(check.data() + 4, 5)), first), 0xCBF43926u);
}

TEST(Adler32, MatchesZlibsOverEveryLengthAndContinues) {
  EXPECT_EQ(Adler32(files::AsBytes("Wikipedia")), 0x11E60398u);
  // All 0xff bytes make the sums largest; lengths about the sixteen-byte steps and the blocks.
  std::string bytes(70'000, '\xff');
  for (size_t i = 0; i < bytes.size(); i += 3) bytes[i] = char(i * 7);
  for (const size_t length : {0, 1, 15, 16, 17, 5551, 5552, 5553, 5552 * 2 + 15, 70'000}) {
    const auto span = files::AsBytes(std::string_view(bytes).substr(0, length));
    const uLong expected = adler32(1, reinterpret_cast<const Bytef*>(span.data()), uInt(span.size()));
    EXPECT_EQ(Adler32(span), expected) << length;
    const size_t half = length / 2;
    EXPECT_EQ(Adler32(span.subspan(half), Adler32(span.first(half))), expected) << length;
  }
}

TEST(Inflate, StopsABombAtTheLimit) {
  std::string zeros;
  zeros.resize(10'000'000);
  const std::string bomb = Deflate(zeros, Wrapping::kGzip, kBestLevel).value();
  ASSERT_LT(bomb.size(), 20'000u);
  const auto inflated = Inflate(bomb, Wrapping::kGzip, 1'000'000);
  ASSERT_FALSE(inflated.has_value());
  EXPECT_TRUE(inflated.error().Is(kTooLarge));
  EXPECT_EQ(inflated.error().Text(), "archive: gzip data gives more than 1000000 bytes");
  EXPECT_EQ(Inflate(bomb, Wrapping::kGzip, 10'000'000).value().size(), 10'000'000u);
}

TEST(Inflate, RefusesDamagedTruncatedAndTrailingData) {
  const std::string packed = Deflate(sample(), Wrapping::kZlib).value();
  std::string damaged = packed;
  damaged[damaged.size() / 2] ^= 0x55;
  damaged[damaged.size() / 2 + 1] ^= 0x55;
  EXPECT_TRUE(Inflate(damaged, Wrapping::kZlib, 1 << 30).error().Is(kCorrupt));
  EXPECT_TRUE(
      Inflate(packed.substr(0, packed.size() - 10), Wrapping::kZlib, 1 << 30).error().Is(kUnexpectedEnd));
  EXPECT_TRUE(Inflate(packed + "x", Wrapping::kZlib, 1 << 30).error().Is(kCorrupt));
  EXPECT_TRUE(Inflate("", Wrapping::kZlib, 100).error().Is(kUnexpectedEnd));
  EXPECT_TRUE(Inflate(packed, Wrapping::kGzip, 1 << 30).error().Is(kCorrupt));  // wrong wrapping
}

TEST(Inflate, GzipMembersReadAsOneText) {
  // What gzip tools write when files are joined or compressed in parallel pieces.
  const std::string first = sample();
  const std::string joined = Deflate(first, Wrapping::kGzip).value() + Deflate("", Wrapping::kGzip).value() +
                             Deflate("and the rest\n", Wrapping::kGzip).value();
  EXPECT_EQ(Inflate(joined, Wrapping::kGzip, 1 << 30).value(), first + "and the rest\n");
  // The limit counts every member's bytes together.
  EXPECT_TRUE(Inflate(joined, Wrapping::kGzip, first.size() + 5).error().Is(kTooLarge));
  // After a member: another member cut short, or bytes that begin none.
  EXPECT_TRUE(
      Inflate(joined.substr(0, joined.size() - 3), Wrapping::kGzip, 1 << 30).error().Is(kUnexpectedEnd));
  EXPECT_TRUE(Inflate(joined + "junk", Wrapping::kGzip, 1 << 30).error().Is(kCorrupt));
  // Zlib data is one stream: a second one after it is trailing data.
  const std::string zlib = Deflate("a", Wrapping::kZlib).value();
  EXPECT_TRUE(Inflate(zlib + zlib, Wrapping::kZlib, 100).error().Is(kCorrupt));
}

TEST(InflateReader, StreamsInSmallPieces) {
  const std::string text = sample();
  const std::string packed = Deflate(text, Wrapping::kRaw).value();
  files::BytesReader source(packed);
  InflateReader reader(source, Wrapping::kRaw, text.size());
  std::string out;
  std::array<std::byte, 7> buffer;
  for (;;) {
    const auto got = reader.Read(buffer);
    ASSERT_TRUE(got.has_value());
    if (*got == 0) break;
    out += files::AsText(std::span(buffer).first(*got));
  }
  EXPECT_EQ(out, text);
}

// A read is not cut to a fixed piece: from bytes in memory it takes the whole text at once, and
// from a reader as much as a piece of the source makes; either leaves the bytes after the stream.
TEST(InflateReader, FillsALargeBuffer) {
  std::string text;
  while (text.size() < 1'000'000) text += sample();
  const std::string packed = Deflate(text, Wrapping::kZlib).value() + "after";
  std::string out(text.size() + 1, '\0');
  const auto buffer = std::as_writable_bytes(std::span(out));

  InflateReader held(files::AsBytes(packed), Wrapping::kZlib, 1 << 30);
  EXPECT_EQ(held.Read(buffer).value(), text.size());
  EXPECT_EQ(held.Read(buffer).value(), 0u);
  EXPECT_EQ(held.Unused(), 5u);

  files::BytesReader source(packed);
  InflateReader streamed(source, Wrapping::kZlib, 1 << 30);
  EXPECT_GT(streamed.Read(buffer).value(), size_t{64} * 1024);
}

}  // namespace
}  // namespace tarvik::archive
