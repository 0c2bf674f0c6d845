#include "platform/image/codec.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <memory>
#include <mutex>

#include "foundation/files/file.h"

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
  return "";
}

// The decoders' own start-up is not safe to race; afterwards decoding is.
void startDecoders() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_TIF); });
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

Result<Picture> Decode(std::span<const std::byte> data) {
  TRY(const Header header, CheckHeader(data));
  startDecoders();
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  if (rw == nullptr) return Fail(kBadData, "{}: {}", FormatName(header.Kind), SDL_GetError());
  Surface decoded(IMG_LoadTyped_RW(rw, 1, sdlType(header.Kind)));
  if (!decoded) return Fail(kBadData, "{}: {}", FormatName(header.Kind), IMG_GetError());
  Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return Fail(kBadData, "{}: {}", FormatName(header.Kind), SDL_GetError());
  if (rgba->w != header.Width || rgba->h != header.Height) {
    return Fail(kBadData, "{}: header says {} \u00d7 {}, pixels are {} \u00d7 {}", FormatName(header.Kind),
                header.Width, header.Height, rgba->w, rgba->h);
  }
  Picture out(rgba->w, rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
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

Result<std::vector<std::byte>> EncodePng(const Picture& picture) {
  if (picture.Empty()) return Fail(kInvalid, "png: an empty picture has no PNG form");
  const int w = picture.Width();
  std::vector<uint8_t> straight(static_cast<size_t>(w) * picture.Height() * 4);
  for (int y = 0; y < picture.Height(); ++y) {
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
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(picture.Height());
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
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
  TRY(const auto bytes, EncodePng(picture));
  if (path.has_parent_path()) TRY_VOID(files::MakeFolders(path.parent_path()));
  // Replaced by rename: a failed write leaves the old file (or none), never half a picture.
  return files::WriteReplace(path,
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tarvik::image
