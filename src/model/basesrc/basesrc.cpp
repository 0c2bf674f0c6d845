/*
 * Turns the environment setting or the default into the sources folder, and a base id into a
 * folder beneath it. Both public functions pass their result through cleaned, so equal places come
 * out spelled alike.
 */
#include "model/basesrc/basesrc.h"

#include <cstdlib>
#include <string>

namespace tarvik::basesrc {

namespace {

files::Path slashed(std::string_view name) { return files::FromUtf8(name).make_preferred(); }

// A join that is also cleaned: "." and "a/.." go, and no trailing separator stays.
files::Path cleaned(const files::Path& path) {
  files::Path clean = path.lexically_normal();
  // An empty file name marks a trailing separator: "a/b/" becomes "a/b". A root such as "/" is
  // left whole.
  if (!clean.has_filename() && clean != clean.root_path() && !clean.empty()) clean = clean.parent_path();
  return clean;
}

}  // namespace

files::Path RootOf(const files::Path& root) {
  // getenv needs a terminated string, which a string_view does not promise, hence the std::string.
  const char* setting = std::getenv(std::string(kEnvironment).c_str());
  if (setting == nullptr || *setting == '\0') return cleaned(root / slashed(kDefault));
  const files::Path value = files::FromUtf8(setting);
  return cleaned(value.is_absolute() ? value : root / value);
}

files::Path Dir(const files::Path& root, std::string_view id) { return cleaned(RootOf(root) / slashed(id)); }

}  // namespace tarvik::basesrc
