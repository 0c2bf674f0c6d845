#include "platform/http/curl_library.h"

#include <mutex>
#include <optional>

#include "platform/http/client.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace tarvik::http::detail {
namespace {

#if defined(__linux__)
// The soname of the library's ABI since 7.16; the developer's link name may be absent.
constexpr const char* kLibrary = "libcurl.so.4";

Result<Curl> open() {
  // Kept for the rest of the run: handles made from it may live until the process ends.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    const char* why = dlerror();
    return Fail(kTransport, "http: cannot load {}: {}", kLibrary, why ? why : "unknown");
  }
  Curl curl{};
  const char* missing = nullptr;
  const auto find = [&](auto& field, const char* name) {
    void* found = dlsym(library, name);
    if (found == nullptr && missing == nullptr) missing = name;
    field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(found);
  };
#define TARVIK_CURL_FIND(field, function) find(curl.field, #function);
  TARVIK_CURL_FUNCTIONS(TARVIK_CURL_FIND)
#undef TARVIK_CURL_FIND
  if (missing != nullptr) return Fail(kTransport, "http: {} has no {}", kLibrary, missing);
  return curl;
}
#else
Result<Curl> open() {
  Curl curl{};
#define TARVIK_CURL_TAKE(field, function) curl.field = &function;
  TARVIK_CURL_FUNCTIONS(TARVIK_CURL_TAKE)
#undef TARVIK_CURL_TAKE
  return curl;
}
#endif

}  // namespace

Result<const Curl*> LoadCurl() {
  static std::once_flag once;
  static std::optional<Result<Curl>> curl;
  std::call_once(once, [] {
    curl = open();
    if (*curl) {
      // The library's one process-wide set-up, made before its first handle.
      (**curl).GlobalInit(CURL_GLOBAL_DEFAULT);
    }
  });
  if (!*curl) return Fail(curl->error());
  return &**curl;
}

}  // namespace tarvik::http::detail
