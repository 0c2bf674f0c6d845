#include "platform/http/curl_library.h"

#include "platform/http/client.h"

namespace tarvik::http::detail {
namespace {

// The soname of the library's ABI since 7.16; the developer's link name may be absent.
constexpr const char* kLibrary = "libcurl.so.4";

Result<Curl> open() {
  TRY(Curl curl, os::LoadTable<Curl>(kLibrary, [](os::SharedLibrary& library, Curl& table) {
                   TARVIK_CURL_FUNCTIONS(TARVIK_LIBRARY_TAKE)
                 }).transform_error([](const Error& error) { return error.Wrap("http").As(kTransport); }));
  // The library's one process-wide set-up, made before its first handle.
  curl.GlobalInit(CURL_GLOBAL_DEFAULT);
  return curl;
}

}  // namespace

Result<const Curl*> LoadCurl() { return os::LoadOnce<open>(); }

}  // namespace tarvik::http::detail
