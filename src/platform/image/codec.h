// Reading and writing picture files. Decoding recognises PNG, JPEG and TIFF by their content
// (never by a file name) and refuses a picture too large to hold from its header alone, before
// a single pixel is decoded.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/tree.h"
#include "platform/image/picture.h"

namespace tarvik::image {

inline constexpr ErrorKind kUnknownFormat{"image: unknown format"};
inline constexpr ErrorKind kTooLarge{"image: too large"};
inline constexpr ErrorKind kBadData{"image: bad data"};

// The most a decoded picture may have.
inline constexpr int kMaxSide = 8192;
inline constexpr int64_t kMaxPixels = int64_t{32} * 1024 * 1024;

enum class Format { Png, Jpeg, Tiff };
std::string_view FormatName(Format format);

struct Header {
  Format Kind = Format::Png;
  int Width = 0;
  int Height = 0;
};

// The format and size from the first bytes of a file (a few hundred bytes are enough for
// PNG and for most JPEG and TIFF files; pass what you have).
Result<Header> ReadHeader(std::span<const std::byte> data);

// ReadHeader, then the size limits: "W × H pixels, more than an image may have" (kTooLarge).
Result<Header> CheckHeader(std::span<const std::byte> data);

// How many of a file's first bytes its header is judged by, before the rest is read: more than
// the header of any real picture needs.
inline constexpr size_t kHeadBytes = size_t{1} << 20;
// The most bytes a file with this header can hold: every pixel at its widest (four channels of
// 16 bits) stored without compression, with room for the format's framing and its metadata.
size_t FileLimit(const Header& header);

// The bytes of the picture file `name` of the tree, its header judged (CheckHeader) from the
// first kHeadBytes before the body is read, so a file that is no picture, or a picture too large
// to hold, costs no more than its head; the body then holds no more than FileLimit allows.
// Failures name the file.
Result<std::string> ReadPictureFile(const files::Tree& tree, std::string_view name);

// The whole picture, premultiplied, with its bounds at 0,0. Safe on any thread.
Result<Picture> Decode(std::span<const std::byte> data);

enum class Compression {
  Default,
  Best,  // the smallest file: slower, for pictures sent over a slow channel
};
// PNG bytes of the picture (straight alpha, as PNG stores it).
Result<std::vector<std::byte>> EncodePng(const Picture& picture, Compression level = Compression::Default);

// Writes the picture as a PNG file: makes the missing folders, then puts the file in place by
// rename, so that a failed write leaves no part of a picture behind.
Result<> WritePng(const std::filesystem::path& path, const Picture& picture);

}  // namespace tarvik::image
