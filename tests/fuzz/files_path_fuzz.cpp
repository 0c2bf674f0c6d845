// Cleaning and joining names from outside: CleanSlash must be idempotent and never leave ".",
// "" or (for a rooted name) ".." elements; whatever SafeJoin accepts must stay beneath the root.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/files/path.h"

namespace {

void checkClean(std::string_view name) {
  const std::string once = tarvik::files::CleanSlash(name);
  if (tarvik::files::CleanSlash(once) != once) std::abort();
  if (once.empty()) std::abort();
  if (once == ".") return;
  if (once.size() > 1 && once.back() == '/') std::abort();
  size_t start = once.front() == '/' ? 1 : 0;
  bool leading = true;  // ".." may only lead a relative name
  while (start < once.size()) {
    const size_t end = std::min(once.find('/', start), once.size());
    const std::string_view element = std::string_view(once).substr(start, end - start);
    if (element.empty() || element == ".") std::abort();
    if (element == "..") {
      if (once.front() == '/' || !leading) std::abort();
    } else {
      leading = false;
    }
    start = end + 1;
  }
}

void checkJoin(std::string_view name) {
  const tarvik::files::Path root("/fuzz/root");
  auto joined = tarvik::files::SafeJoin(root, name);
  if (!joined) return;
  const std::string text = tarvik::files::SlashText(*joined);
  if (text != "/fuzz/root" && text.rfind("/fuzz/root/", 0) != 0) std::abort();
  if (text.find("/../") != std::string::npos || text.ends_with("/..")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  checkClean(name);
  checkJoin(name);
  return 0;
}
