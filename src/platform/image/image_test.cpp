/*
 * Exercises the picture code from file bytes to blended pixels. The header tests feed hand-built
 * bytes to ReadHeader and CheckHeader, and the codec tests send small pictures through EncodePng
 * or WritePng and back through Decode, or decode JPEG and TIFF data spelled out in the test. One
 * Linux test watches, in a child process, when the decoders' library gets mapped. The rest check
 * how views share pixels and how drawing clips, blends and scales. The helpers build the byte
 * vectors and a small picture of mixed opacity that several tests reuse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#if defined(__linux__)
#include <link.h>

#include <string_view>
#endif

#include "platform/image/codec.h"
#include "platform/image/compose.h"

namespace tarvik::image {
namespace {

// Taking ints lets character literals and values above 127 stand in one list without narrowing
// errors.
std::vector<std::byte> bytesOf(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

// Most significant byte first, as PNG stores numbers: 300 becomes 0, 0, 1, 44. The cast keeps the
// low eight bits of each shifted value.
void be32(std::vector<std::byte>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::byte>(v >> shift));
}

// The signature and IHDR of a PNG of the given size: enough for the header check.
std::vector<std::byte> pngHeader(uint32_t w, uint32_t h) {
  // The 0, 0, 0, 13 is the chunk's length. With both sizes added the data is 24 bytes long,
  // exactly as far as the header reader looks.
  auto out = bytesOf({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  be32(out, w);
  be32(out, h);
  return out;
}

TEST(ImageHeader, SizeLimitsApplyBeforeDecoding) {
  struct Case {
    uint32_t w, h;
    bool fits;
  };
  // 8192 x 4096 is 33554432 pixels and fits either way round. The 8193 cases break the side limit
  // alone, 6000 x 6000 only the pixel limit, and 2^31 does not fit in an int, so it also tests the
  // capping of sizes.
  for (Case c : {Case{8192, 4096, true}, Case{4096, 8192, true}, Case{8193, 1, false}, Case{1, 8193, false},
                 Case{6000, 6000, false}, Case{1u << 31, 1u << 31, false}}) {
    auto header = CheckHeader(pngHeader(c.w, c.h));
    EXPECT_EQ(header.has_value(), c.fits) << c.w << "x" << c.h;
    if (!c.fits) {
      EXPECT_TRUE(header.error().Is(kTooLarge));
      // Refused by the header alone: the data has no pixels at all.
      EXPECT_TRUE(Decode(pngHeader(c.w, c.h)).error().Is(kTooLarge));
    }
  }
  EXPECT_EQ(CheckHeader(pngHeader(6000, 6000)).error().Text(),
            "6000 \u00d7 6000 pixels, more than an image may have");
}

TEST(ImageHeader, ReadsJpegFrameAfterOtherSegments) {
  // SOI, an APP0 segment of 16 bytes, fill bytes, then a baseline frame of 300 x 200.
  auto jpeg = bytesOf({0xFF, 0xD8, 0xFF, 0xE0, 0, 16});
  // The segment's length of 16 includes the two length bytes already written, so 14 remain.
  jpeg.resize(jpeg.size() + 14);
  // The reader goes from offset 2 to 20, steps over one 0xFF and finds marker C0 at 22. The height
  // 0, 200 precedes the width 1, 44, which is 1 * 256 + 44 = 300.
  for (int v : {0xFF, 0xFF, 0xC0, 0, 17, 8, 0, 200, 1, 44, 3}) jpeg.push_back(static_cast<std::byte>(v));
  auto header = ReadHeader(jpeg);
  ASSERT_TRUE(header.has_value()) << header.error().Text();
  EXPECT_EQ(header->Kind, Format::Jpeg);
  EXPECT_EQ(header->Width, 300);
  EXPECT_EQ(header->Height, 200);
}

TEST(ImageHeader, RefusesUnknownAndTruncatedData) {
  EXPECT_TRUE(ReadHeader(bytesOf({'B', 'M', 0, 0})).error().Is(kUnknownFormat));
  EXPECT_TRUE(ReadHeader({}).error().Is(kUnknownFormat));
  // A full signature with no chunk after it is recognised as PNG, so the error is bad data and not
  // an unknown format.
  EXPECT_TRUE(ReadHeader(bytesOf({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'})).error().Is(kBadData));
  // The segment claims 200 bytes, so the next marker would lie at offset 204, far past the six
  // bytes given.
  EXPECT_TRUE(ReadHeader(bytesOf({0xFF, 0xD8, 0xFF, 0xE0, 0, 200})).error().Is(kBadData));
  // The directory offset reads as 65535 in a file of eight bytes.
  EXPECT_TRUE(ReadHeader(bytesOf({'I', 'I', '*', 0, 0xFF, 0xFF, 0, 0})).error().Is(kBadData));
  // The magic alone, or with part of the directory offset: nothing may be read past the end.
  EXPECT_TRUE(ReadHeader(bytesOf({'I', 'I', '*', 0})).error().Is(kBadData));
  EXPECT_TRUE(ReadHeader(bytesOf({'M', 'M', 0, '*', 0, 0})).error().Is(kBadData));
}

// Mixes opaque, translucent and fully transparent pixels, so that a round trip covers each way
// alpha is handled. The pixel at 0,0 is opaque, which lets other tests compare it exactly.
Picture sample() {
  Picture p(3, 2);
  p.Set(0, 0, {255, 0, 0, 255});
  p.Set(1, 0, Color::Straight(0, 255, 0, 128));
  p.Set(2, 0, {0, 0, 0, 0});
  p.Set(0, 1, {10, 20, 30, 255});
  p.Set(1, 1, {0, 0, 255, 255});
  p.Set(2, 1, Color::Straight(200, 100, 50, 64));
  return p;
}

TEST(ImageCodec, PngRoundTripKeepsPixels) {
  for (const Compression level : {Compression::Default, Compression::Best}) {
    Picture p = sample();
    auto png = EncodePng(p, level);
    ASSERT_TRUE(png.has_value()) << png.error().Text();
    auto back = Decode(*png);
    ASSERT_TRUE(back.has_value()) << back.error().Text();
    ASSERT_EQ(back->Bounds(), (Rect{0, 0, 3, 2}));
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        Color a = p.At(x, y), b = back->At(x, y);
        // PNG holds straight colour, so translucent pixels are divided by alpha and multiplied
        // again, and rounding may move a channel by one. Alpha itself is stored as it is and must
        // match exactly.
        EXPECT_NEAR(a.R, b.R, 1);
        EXPECT_NEAR(a.G, b.G, 1);
        EXPECT_NEAR(a.B, b.B, 1);
        EXPECT_EQ(a.A, b.A);
      }
    }
  }
  // A picture with some structure: the best compression is never the larger file.
  Picture stripes(256, 128);
  // The green product wraps past 255 from y = 86 on. These pixels are opaque, so no rounding
  // occurs and the comparison at 200, 100 can be exact.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x)
      stripes.Set(x, y, Color::Straight(uint8_t(x * 7 % 256), uint8_t(y * 3), uint8_t((x ^ y) & 0xf0)));
  const auto plain = EncodePng(stripes), best = EncodePng(stripes, Compression::Best);
  ASSERT_TRUE(plain && best);
  EXPECT_LE(best->size(), plain->size());
  EXPECT_EQ(Decode(*best)->At(200, 100), stripes.At(200, 100));
}

TEST(ImageCodec, EncodesASubPictureFromItsOwnCorner) {
  Picture p = sample();
  auto back = Decode(EncodePng(p.Sub({1, 1, 3, 2})).value()).value();
  // PNG pixels come back with bounds at 0,0, so the parent's pixel 1,1 is now found at 0,0.
  EXPECT_EQ(back.Bounds(), (Rect{0, 0, 2, 1}));
  EXPECT_EQ(back.At(0, 0), (Color{0, 0, 255, 255}));
}

TEST(ImageCodec, DecodesJpegAndTiff) {
  // A flat grey 16 x 8 JPEG (one component, baseline).
  const auto jpeg =
      bytesOf({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
               0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03,
               0x03, 0x03, 0x03, 0x04, 0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0A, 0x07,
               0x07, 0x06, 0x08, 0x0C, 0x0A, 0x0C, 0x0C, 0x0B, 0x0A, 0x0B, 0x0B, 0x0D, 0x0E, 0x12, 0x10, 0x0D,
               0x0E, 0x11, 0x0E, 0x0B, 0x0B, 0x10, 0x16, 0x10, 0x11, 0x13, 0x14, 0x15, 0x15, 0x15, 0x0C, 0x0F,
               0x17, 0x18, 0x16, 0x14, 0x18, 0x12, 0x14, 0x15, 0x14, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08,
               0x00, 0x10, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xC4, 0x00, 0x14,
               0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
               0x00, 0x00, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x0F, 0xFF, 0xD9});
  auto picture = Decode(jpeg);
  ASSERT_TRUE(picture.has_value()) << picture.error().Text();
  EXPECT_EQ(picture->Width(), 16);
  // JPEG is lossy and decoders may round differently, hence the tolerance.
  EXPECT_NEAR(picture->At(3, 3).G, 128, 3);

  // An uncompressed little-endian TIFF of 2 x 1 RGB pixels, laid out by hand.
  auto tiff = bytesOf({'I', 'I', 42, 0, 8, 0, 0, 0, 8, 0});
  // Appends one 12-byte directory entry in little-endian order. Type and count must stay below 256
  // and value below 65536, since the higher bytes are written as zero.
  auto entry = [&](int tag, int type, int count, int value) {
    for (int v : {tag & 0xFF, tag >> 8, type, 0, count, 0, 0, 0, value & 0xFF, value >> 8, 0, 0}) {
      tiff.push_back(static_cast<std::byte>(v));
    }
  };
  entry(256, 3, 1, 2);    // width
  entry(257, 3, 1, 1);    // height
  entry(258, 3, 1, 8);    // bits per sample (one value applies to all)
  entry(259, 3, 1, 1);    // no compression
  entry(262, 3, 1, 2);    // RGB
  // 110 is the 8-byte header, the 2-byte count, eight entries of 12 bytes and the 4-byte link to a
  // next directory. Adding an entry means changing this offset, the count above and the size check
  // below.
  entry(273, 4, 1, 110);  // strip offset: after this directory
  entry(277, 3, 1, 3);    // samples per pixel
  entry(279, 4, 1, 6);    // strip byte count
  // A zero link marks this as the last directory.
  for (int v : {0, 0, 0, 0}) tiff.push_back(static_cast<std::byte>(v));
  ASSERT_EQ(tiff.size(), 110u);
  for (int v : {255, 0, 0, 0, 0, 255}) tiff.push_back(static_cast<std::byte>(v));
  auto t = Decode(tiff);
  ASSERT_TRUE(t.has_value()) << t.error().Text();
  // The file has no alpha samples, so its pixels must come back opaque.
  EXPECT_EQ(t->At(0, 0), (Color{255, 0, 0, 255}));
  EXPECT_EQ(t->At(1, 0), (Color{0, 0, 255, 255}));
}

TEST(ImageCodec, WritePngMakesFolders) {
  auto dir = std::filesystem::temp_directory_path() / "tarvik-image-test";
  // Clears what an interrupted earlier run may have left, so that the folders really have to be
  // made and the count of entries below holds.
  std::filesystem::remove_all(dir);
  auto path = dir / "a" / "b" / "shot.png";
  ASSERT_TRUE(WritePng(path, sample()).has_value());
  std::vector<char> raw;
  {
    std::ifstream in(path, std::ios::binary);  // closed before the removal below (Windows)
    raw.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto back = Decode(std::as_bytes(std::span(raw)));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->At(0, 0), (Color{255, 0, 0, 255}));
  // A folder that cannot be made: an error, and nothing written.
  auto blocked = dir / "a" / "b" / "shot.png" / "inner.png";
  // shot.png is a regular file, so it cannot serve as a folder for inner.png.
  EXPECT_FALSE(WritePng(blocked, sample()).has_value());
  // The one entry is shot.png itself; a leftover temporary file would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "a" / "b"), {}), 1);
  std::filesystem::remove_all(dir);
}

#if defined(__linux__)
// dl_iterate_phdr visits the loaded objects until the callback returns non-zero and passes that
// value on, so the result is 0 only if no name matched.
bool decodersMapped() {
  return dl_iterate_phdr(
             [](dl_phdr_info* info, size_t, void*) {
               return info->dlpi_name && std::string_view(info->dlpi_name).find("libSDL2_image") !=
                                             std::string_view::npos
                          ? 1
                          : 0;
             },
             nullptr) != 0;
}
#endif

// A program that reads headers and writes pictures but decodes none (the launcher's home) does
// not carry the decoders' library; the first decode brings it.
TEST(ImageLoading, TheDecodersComeWithTheFirstDecode) {
#if !defined(__linux__)
  GTEST_SKIP() << "linked, not loaded, on this system";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, which loaded nothing yet
  // The exit code tells which step failed: 1 for encoding, header reading or a library mapped too
  // early, 2 for the decode, 3 for a decode that left the library unmapped.
  EXPECT_EXIT(
      {
        auto png = EncodePng(sample());
        if (!png || !ReadHeader(*png) || decodersMapped()) std::_Exit(1);
        auto back = Decode(*png);
        if (!back || back->At(0, 0) != sample().At(0, 0)) std::_Exit(2);
        std::_Exit(decodersMapped() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

TEST(ImagePicture, SubPicturesKeepParentCoordinatesAndShare) {
  Picture p(Rect{-4, 10, 6, 20});
  Picture sub = p.Sub({0, 12, 100, 15});
  // The request reaches x = 100 and starts at y = 12, and is cut to the parent's right edge at 6.
  EXPECT_EQ(sub.Bounds(), (Rect{0, 12, 6, 15}));
  EXPECT_TRUE(sub.SharesPixels(p));
  sub.Set(2, 13, {1, 2, 3, 255});
  sub.Set(-1, 13, {9, 9, 9, 255});  // outside the sub-picture: ignored
  EXPECT_EQ(p.At(2, 13), (Color{1, 2, 3, 255}));
  // x = -1 lies inside the parent, so this shows that the write was stopped by the view's bounds
  // and not by the store's.
  EXPECT_EQ(p.At(-1, 13), Color{});
  EXPECT_TRUE(p.Sub({50, 50, 60, 60}).Empty());
  Picture copy = sub.Clone();
  // Clearing the clone must not reach p, as the clone has its own store.
  copy.Set(2, 13, {});
  EXPECT_EQ(p.At(2, 13), (Color{1, 2, 3, 255}));
}

TEST(ImageCompose, DrawOverBlendsAndClips) {
  Picture dst(4, 4);
  dst.Fill({0, 0, 0, 255});
  Picture src(Rect{10, 10, 12, 12});
  src.Fill({128, 0, 0, 128});  // half-transparent red, premultiplied
  Draw(dst, {3, 3}, src);      // only one pixel lands inside
  // With k = 255 - 128 = 127, red is 128 + (0 * 127 + 127) / 255 = 128 and alpha is 128 + (255 *
  // 127 + 127) / 255 = 255.
  EXPECT_EQ(dst.At(3, 3), (Color{128, 0, 0, 255}));
  EXPECT_EQ(dst.At(2, 2), (Color{0, 0, 0, 255}));
  Draw(dst, {0, 0}, src, Op::Copy);
  // Copy does not blend, so the opaque background's alpha drops to the source's 128.
  EXPECT_EQ(dst.At(1, 1), (Color{128, 0, 0, 128}));
  // A fully transparent colour gives k = 255, which leaves each channel as it was.
  FillOver(dst, {0, 0, 1, 1}, {0, 0, 0, 0});
  EXPECT_EQ(dst.At(0, 0), (Color{128, 0, 0, 128}));
}

TEST(ImageCompose, ScalesNearestAndBilinear) {
  Picture checker(2, 2);
  checker.Set(0, 0, {255, 255, 255, 255});
  checker.Set(1, 1, {255, 255, 255, 255});
  checker.Set(1, 0, {0, 0, 0, 255});
  checker.Set(0, 1, {0, 0, 0, 255});
  Picture big = Resized(checker, 4, 4, Filter::Nearest);
  // Each source pixel becomes a 2 x 2 block: 1,1 still falls in the white source pixel 0,0, while
  // 2,1 falls in the black 1,0.
  EXPECT_EQ(big.At(1, 1), (Color{255, 255, 255, 255}));
  EXPECT_EQ(big.At(2, 1), (Color{0, 0, 0, 255}));
  EXPECT_EQ(big.At(3, 3), (Color{255, 255, 255, 255}));
  Picture small = Resized(checker, 1, 1, Filter::Bilinear);
  // The single sample lies midway between two white and two black pixels, at 127.5, so either
  // rounding is accepted.
  EXPECT_NEAR(small.At(0, 0).R, 128, 1);
  EXPECT_EQ(small.At(0, 0).A, 255);
  // Scaling into a rectangle that starts off the picture draws only the visible part.
  Picture dst(3, 3);
  // The target is 4 x 4 with its first row and column off the picture. Destination 0,0 is
  // therefore 1,1 within it, in source pixel 0,0, and destination 1,0 is 2,1, in source pixel 1,0.
  DrawScaled(dst, {-1, -1, 3, 3}, checker, Filter::Nearest);
  EXPECT_EQ(dst.At(0, 0), (Color{255, 255, 255, 255}));
  EXPECT_EQ(dst.At(1, 0), (Color{0, 0, 0, 255}));
}

}  // namespace
}  // namespace tarvik::image
