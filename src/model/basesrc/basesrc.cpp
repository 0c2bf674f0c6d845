#include "model/basesrc/basesrc.h"

#include <cstdlib>
#include <string>

namespace tarvik::basesrc {

namespace {

files::Path slashed(std::string_view name) { return files::FromUtf8(name).make_preferred(); }

}  // namespace

files::Path RootOf(const files::Path& root) {
  const char* setting = std::getenv(std::string(kEnvironment).c_str());
  if (setting == nullptr || *setting == '\0') return root / slashed(kDefault);
  files::Path value = files::FromUtf8(setting);
  if (!value.is_absolute()) return root / value;
  files::Path cleaned = value.lexically_normal();
  // lexically_normal keeps a trailing separator as an empty last element.
  if (!cleaned.has_filename() && cleaned != cleaned.root_path()) cleaned = cleaned.parent_path();
  return cleaned;
}

files::Path Dir(const files::Path& root, std::string_view id) { return RootOf(root) / slashed(id); }

}  // namespace tarvik::basesrc
