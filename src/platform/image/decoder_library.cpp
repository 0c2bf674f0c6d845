#include "platform/image/decoder_library.h"

#include <mutex>
#include <optional>
#include <type_traits>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace tarvik::image::detail {
namespace {

#if defined(__linux__)
// The soname of the library's SDL 2 ABI; the developer's link name may be absent.
constexpr const char* kLibrary = "libSDL2_image-2.0.so.0";

Result<Decoders> open() {
  // Kept for the rest of the run: the decoders' start-up is made once.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    const char* why = dlerror();
    return Fail("image: cannot load {}: {}", kLibrary, why ? why : "unknown");
  }
  Decoders decoders{};
  const char* missing = nullptr;
  const auto find = [&](auto& field, const char* name) {
    void* found = dlsym(library, name);
    if (found == nullptr && missing == nullptr) missing = name;
    field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(found);
  };
#define TARVIK_DECODER_FIND(field, function) find(decoders.field, #function);
  TARVIK_DECODER_FUNCTIONS(TARVIK_DECODER_FIND)
#undef TARVIK_DECODER_FIND
  if (missing != nullptr) return Fail("image: {} has no {}", kLibrary, missing);
  return decoders;
}
#else
Result<Decoders> open() {
  Decoders decoders{};
#define TARVIK_DECODER_TAKE(field, function) decoders.field = &function;
  TARVIK_DECODER_FUNCTIONS(TARVIK_DECODER_TAKE)
#undef TARVIK_DECODER_TAKE
  return decoders;
}
#endif

}  // namespace

Result<const Decoders*> LoadDecoders() {
  static std::once_flag once;
  static std::optional<Result<Decoders>> decoders;
  std::call_once(once, [] {
    decoders = open();
    if (*decoders) (**decoders).Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_TIF);
  });
  if (!*decoders) return Fail(decoders->error());
  return &**decoders;
}

}  // namespace tarvik::image::detail
