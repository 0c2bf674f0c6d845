// Sizes from file headers, read by hand so that the limits apply before any decoder runs.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/image/codec.h"

namespace tarvik::image {
namespace {

// The number readers do no bounds check of their own, so a caller must first get true from Has for
// the bytes it is about to read; Starts does that check itself.
class Bytes {
 public:
  explicit Bytes(std::span<const std::byte> data) : data_(data) {}
  // Comparing n with what is left, once at is known to be within the data, avoids an at + n that
  // could wrap round for a huge offset.
  bool Has(size_t at, size_t n) const { return at <= data_.size() && n <= data_.size() - at; }
  uint32_t U8(size_t at) const { return static_cast<uint32_t>(data_[at]); }
  uint32_t Be16(size_t at) const { return U8(at) << 8 | U8(at + 1); }
  uint32_t Be32(size_t at) const { return Be16(at) << 16 | Be16(at + 2); }
  uint32_t Le16(size_t at) const { return U8(at) | U8(at + 1) << 8; }
  uint32_t Le32(size_t at) const { return Le16(at) | Le16(at + 2) << 16; }
  bool Starts(std::string_view magic) const {
    return Has(0, magic.size()) && std::memcmp(data_.data(), magic.data(), magic.size()) == 0;
  }
  size_t Size() const { return data_.size(); }

 private:
  std::span<const std::byte> data_;
};

// Sizes are capped at 2^30 before the cast, so a PNG claiming 2^31 pixels across gives a large
// positive int that the limit check still refuses, not a negative one.
Result<Header> sized(Format kind, uint64_t w, uint64_t h) {
  if (w == 0 || h == 0) return Fail(kBadData, "{}: no width or height", FormatName(kind));
  constexpr uint64_t kBig = 1u << 30;
  return Header{kind, static_cast<int>(std::min(w, kBig)), static_cast<int>(std::min(h, kBig))};
}

// Bytes 8 to 23 are required at once, which covers the last read, the height at 20.
Result<Header> png(const Bytes& b) {
  // Signature, then the IHDR chunk: length, type, width, height.
  if (!b.Has(8, 16) || b.Be32(8) < 8 || b.U8(12) != 'I' || b.U8(13) != 'H' || b.U8(14) != 'D' ||
      b.U8(15) != 'R') {
    return Fail(kBadData, "png: no IHDR chunk");
  }
  return sized(Format::Png, b.Be32(16), b.Be32(20));
}

// Walks the segments from just after the two-byte start marker, which ReadHeader has matched,
// until a frame header gives the size.
Result<Header> jpeg(const Bytes& b) {
  size_t at = 2;
  while (true) {
    if (!b.Has(at, 2)) return Fail(kBadData, "jpeg: no frame header");
    if (b.U8(at) != 0xFF) return Fail(kBadData, "jpeg: bad marker at byte {}", at);
    const uint32_t marker = b.U8(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    // End of image or start of scan: compressed data follows a scan header, so there are no more
    // segments to step through.
    if (marker == 0xD9 || marker == 0xDA) return Fail(kBadData, "jpeg: no frame header");
    if (!b.Has(at + 2, 2)) return Fail(kBadData, "jpeg: no frame header");
    const uint32_t length = b.Be16(at + 2);
    // The length counts its own two bytes, so anything below 2 is malformed.
    if (length < 2) return Fail(kBadData, "jpeg: bad segment length");
    // C4, C8 and CC lie in the frame range but are Huffman tables, a reserved marker and
    // arithmetic conditioning.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (!b.Has(at + 4, 5)) return Fail(kBadData, "jpeg: short frame header");
      // Height is stored before width.
      return sized(Format::Jpeg, b.Be16(at + 7), b.Be16(at + 5));
    }
    // A length of 16 advances 18 bytes, marker included; a jump past the end is caught by Has at
    // the top of the loop.
    at += 2 + length;
  }
}

Result<Header> tiff(const Bytes& b) {
  // ReadHeader has matched one of the two byte orders, so not "II" means "MM".
  const bool le = b.Starts("II");
  auto u16 = [&](size_t at) { return le ? b.Le16(at) : b.Be16(at); };
  auto u32 = [&](size_t at) { return le ? b.Le32(at) : b.Be32(at); };
  if (!b.Has(4, 4)) return Fail(kBadData, "tiff: short header");
  const size_t ifd = u32(4);
  if (!b.Has(ifd, 2)) return Fail(kBadData, "tiff: directory beyond the data");
  const uint32_t count = u16(ifd);
  uint64_t w = 0;
  uint64_t h = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + static_cast<size_t>(i) * 12;
    if (!b.Has(entry, 12)) return Fail(kBadData, "tiff: short directory");
    const uint32_t tag = u16(entry);
    const uint32_t type = u16(entry + 2);
    if (tag != 256 && tag != 257) continue;
    uint32_t value = 0;
    // A 16-bit value sits in the first two bytes of the four-byte field, so reading 32 bits would
    // give a wrong size in big-endian files.
    if (type == 3) {
      value = u16(entry + 8);
    } else if (type == 4) {
      value = u32(entry + 8);
    } else {
      return Fail(kBadData, "tiff: size of type {}", type);
    }
    (tag == 256 ? w : h) = value;
  }
  // A missing width or height tag leaves its zero, which sized refuses.
  return sized(Format::Tiff, w, h);
}

}  // namespace

std::string_view FormatName(Format format) {
  switch (format) {
    case Format::Png:
      return "png";
    case Format::Jpeg:
      return "jpeg";
    case Format::Tiff:
      return "tiff";
  }
  return "?";
}

Result<Header> ReadHeader(std::span<const std::byte> data) {
  Bytes b(data);
  if (b.Starts("\x89PNG\r\n\x1a\n")) return png(b);
  if (b.Starts("\xFF\xD8\xFF")) return jpeg(b);
  // The explicit length 4 keeps the NUL in the magic; without it the view would end there.
  if (b.Starts(std::string_view("II*\0", 4)) || b.Starts(std::string_view("MM\0*", 4))) {
    return tiff(b);
  }
  return Fail(kUnknownFormat, "not a PNG, JPEG or TIFF picture");
}

// Eight bytes a pixel, one more a row, and 16 MiB on top: 100 x 50 gives 801 * 50 + 16777216 =
// 16817266. Clamping both sides first keeps the product bounded for a header that has not been
// through CheckHeader.
size_t FileLimit(const Header& header) {
  constexpr size_t kFraming = size_t{16} << 20;
  const auto width = static_cast<size_t>(std::clamp(header.Width, 0, kMaxSide));
  const auto height = static_cast<size_t>(std::clamp(header.Height, 0, kMaxSide));
  return (width * 8 + 1) * height + kFraming;
}

Result<Header> CheckHeader(std::span<const std::byte> data) {
  TRY(Header h, ReadHeader(data));
  // Both limits matter: 6000 x 6000 passes the side check but its 36000000 pixels are too many.
  // The product is taken in 64 bits so that it cannot overflow an int.
  if (h.Width > kMaxSide || h.Height > kMaxSide || static_cast<int64_t>(h.Width) * h.Height > kMaxPixels) {
    return Fail(kTooLarge, "{} \u00d7 {} pixels, more than an image may have", h.Width, h.Height);
  }
  return h;
}

}  // namespace tarvik::image
