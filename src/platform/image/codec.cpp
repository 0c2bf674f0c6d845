/*
 * Turns picture files into premultiplied RGBA pictures, and pictures into PNG. Decoding checks the
 * header first, lets SDL decode the pixels and convert them to one layout, then premultiplies them
 * row by row. Encoding goes the other way: it fills a packed buffer with straight alpha and hands
 * it to one of two libpng writers, chosen by the compression level.
 */
#include "platform/image/codec.h"

#include <SDL.h>
#include <png.h>

#include <memory>
#include <string>

#include "foundation/files/file.h"
#include "platform/image/decoder_library.h"

namespace tarvik::image {
namespace {

const char* sdlType(Format format) {
  switch (format) {
    case Format::Png:
      return "PNG";
    case Format::Jpeg:
      return "JPG";
    case Format::Tiff:
      return "TIF";
  }
  // Reached only by a value outside the enum. With no default case, a compiler can warn when a new
  // format is missing here.
  return "";
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

Result<Picture> Decode(std::span<const std::byte> data) {
  TRY(const Header header, CheckHeader(data));
  TRY(const detail::Decoders* decoders, detail::LoadDecoders());
  // The stream reads the caller's bytes in place, so they must stay alive until decoding ends.
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  if (rw == nullptr) return Fail(kBadData, "{}: {}", FormatName(header.Kind), SDL_GetError());
  // The 1 hands the stream over to the loader, which closes it on failure too; that is why no path
  // here frees it.
  Surface decoded(decoders->LoadTypedRW(rw, 1, sdlType(header.Kind)));
  if (!decoded) return Fail(kBadData, "{}: {}", FormatName(header.Kind), SDL_GetError());
  // RGBA32 means the byte order R, G, B, A on any machine, which the indexing below relies on.
  Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return Fail(kBadData, "{}: {}", FormatName(header.Kind), SDL_GetError());
  // The size limits were applied to the header's numbers alone, so the decoded pixels have to
  // agree with them.
  if (rgba->w != header.Width || rgba->h != header.Height) {
    return Fail(kBadData, "{}: header says {} \u00d7 {}, pixels are {} \u00d7 {}", FormatName(header.Kind),
                header.Width, header.Height, rgba->w, rgba->h);
  }
  Picture out(rgba->w, rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
    // Step by pitch, not by width * 4: SDL may pad its rows.
    const auto* from = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    auto to = out.Row(y);
    for (size_t i = 0; i < to.size(); i += 4) {
      Color c = Color::Straight(from[i], from[i + 1], from[i + 2], from[i + 3]);
      to[i] = c.R;
      to[i + 1] = c.G;
      to[i + 2] = c.B;
      to[i + 3] = c.A;
    }
  }
  return out;
}

namespace {

// The simplified writer offers no compression level: the full one, its errors turned into
// results through a long jump that crosses no C++ object with a destructor.
struct PngSink {
  std::vector<std::byte> bytes;
  std::string error;
};

// Expects straight RGBA rows of exactly w * 4 bytes, with no padding between them.
Result<std::vector<std::byte>> writeBest(const std::vector<uint8_t>& straight, int w, int h) {
  // The sink and the row table are built before setjmp, so a jump back to it leaves both intact
  // and they are destroyed normally on return.
  PngSink sink;
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    rows[size_t(y)] = const_cast<png_bytep>(&straight[static_cast<size_t>(y) * w * 4]);
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, &sink,
      [](png_structp p, png_const_charp message) {
        // Keep the text before jumping: libpng requires that an error handler never return, and
        // the setjmp branch reports what is stored here.
        static_cast<PngSink*>(png_get_error_ptr(p))->error = message;
        png_longjmp(p, 1);
      },
      nullptr);
  if (png == nullptr) return Fail("png: cannot start the writer");
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 at first and non-zero when a later libpng call fails, so this branch cleans up
  // for every step below. Destroying with a null info is allowed.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return Fail("png: {}", sink.error.empty() ? std::string("cannot start the writer") : sink.error);
  }
  png_set_write_fn(
      png, &sink,
      [](png_structp p, png_bytep data, png_size_t size) {
        auto& out = static_cast<PngSink*>(png_get_io_ptr(p))->bytes;
        const auto* from = reinterpret_cast<const std::byte*>(data);
        out.insert(out.end(), from, from + size);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::move(sink.bytes);
}

}  // namespace

Result<std::vector<std::byte>> EncodePng(const Picture& picture, Compression level) {
  if (picture.Empty()) return Fail(kInvalid, "png: an empty picture has no PNG form");
  const int w = picture.Width();
  std::vector<uint8_t> straight(static_cast<size_t>(w) * picture.Height() * 4);
  for (int y = 0; y < picture.Height(); ++y) {
    // Row takes the picture's own coordinates, the buffer counts from 0: with Y0 = 5, buffer row 0
    // comes from Row(5).
    auto row = picture.Row(picture.Bounds().Y0 + y);
    for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
      Color c = Color{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]}.Unpremultiplied();
      uint8_t* p = &straight[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = c.R;
      p[1] = c.G;
      p[2] = c.B;
      p[3] = c.A;
    }
  }
  if (level == Compression::Best) return writeBest(straight, w, picture.Height());
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(picture.Height());
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Without a buffer this call only computes the size needed; the second one writes. A row stride
  // of 0 means tightly packed rows.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, straight.data(), 0, nullptr)) {
    return Fail("png: {}", img.message);
  }
  std::vector<std::byte> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, straight.data(), 0, nullptr)) {
    return Fail("png: {}", img.message);
  }
  out.resize(size);
  return out;
}

Result<> WritePng(const std::filesystem::path& path, const Picture& picture) {
  // Encoding comes first, so a picture that cannot be encoded touches neither folders nor file.
  TRY(const auto bytes, EncodePng(picture));
  if (path.has_parent_path()) TRY_VOID(files::MakeFolders(path.parent_path()));
  // Replaced by rename: a failed write leaves the old file (or none), never half a picture.
  return files::WriteReplace(path,
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tarvik::image
