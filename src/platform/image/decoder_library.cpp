#include "platform/image/decoder_library.h"

namespace tarvik::image::detail {
namespace {

// The soname of the library's SDL 2 ABI; the developer's link name may be absent.
constexpr const char* kLibrary = "libSDL2_image-2.0.so.0";

Result<Decoders> open() {
  TRY(Decoders decoders, os::LoadTable<Decoders>(kLibrary, [](os::SharedLibrary& library, Decoders& table) {
                           TARVIK_DECODER_FUNCTIONS(TARVIK_LIBRARY_TAKE)
                         }).transform_error(Wrap("image")));
  decoders.Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_TIF);
  return decoders;
}

}  // namespace

Result<const Decoders*> LoadDecoders() { return os::LoadOnce<open>(); }

}  // namespace tarvik::image::detail
