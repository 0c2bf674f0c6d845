/*
 * Converts between UTF-8 text and system paths, and cleans, checks or joins "/"-separated names as
 * text alone, without asking the disk. CleanSlash repairs a name, CheckName refuses one that would
 * need repair, and SafeJoin cleans first and then judges the result.
 */
#include "foundation/files/path.h"

#include <vector>

namespace tarvik::files {

Path FromUtf8(std::string_view text) {
  // A char8_t string is read as UTF-8 on every system; plain chars would be taken in the native
  // narrow encoding.
  return Path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string ToUtf8(const Path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::string SlashText(const Path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::string CleanSlash(std::string_view name) {
  const bool rooted = name.starts_with('/');
  std::vector<std::string_view> kept;
  size_t at = 0;
  while (at <= name.size()) {
    size_t end = name.find('/', at);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view element = name.substr(at, end - at);
    at = end + 1;
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // "a/../.." pops "a" and then keeps the second "..", as nothing is left to cancel.
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(element);
      }
      continue;
    }
    kept.push_back(element);
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  return out.empty() ? "." : out;
}

Result<void> CheckName(std::string_view op, std::string_view name) {
  if (name == ".") return {};
  // The explicit length 3 keeps the NUL in the set; without it the view would end before the NUL.
  bool bad = name.empty() || name.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos;
  size_t at = 0;
  // The <= catches a trailing slash: for "a/" at becomes 2, the size, and one more pass finds the
  // empty element.
  while (!bad && at <= name.size()) {
    size_t end = name.find('/', at);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view element = name.substr(at, end - at);
    bad = element.empty() || element == "." || element == "..";
    at = end + 1;
  }
  if (bad) return Fail(kBadName, "{} {}: invalid argument", op, name);
  return {};
}

Result<Path> SafeJoin(const Path& root, std::string_view name) {
  if (name.find_first_of("\\:") != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    return Fail(kBadName, "files: name {} may not hold \"\\\" or \":\"", name);
  }
  const std::string clean = CleanSlash(name);
  // After cleaning, a ".." can remain only at the front, so "a/../../x" shows as "../x" here,
  // while a name such as "..x" passes.
  if (clean.starts_with('/') || clean == ".." || clean.starts_with("../")) {
    return Fail(kBadName, "files: name {} leads outside its folder", name);
  }
  if (clean == ".") return root;
  return root / FromUtf8(clean);
}

}  // namespace tarvik::files
