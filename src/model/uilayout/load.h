// How the interface files of a base are read: a missing file gives the built-in one, another
// reading failure comes back as it is, and a file that does not parse or check fails with its
// name in front.
#pragma once

#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/path.h"

namespace tarvik::uilayout::detail {

template <class T>
Result<T> LoadUiFile(const files::Path& baseFolder, std::string_view name,
                     Result<T> (*parse)(std::string_view), T (*builtin)()) {
  auto text = files::ReadBeneath(baseFolder, "ui/" + std::string(name), files::kDataCap);
  if (!text) {
    if (text.error().Is(kNotFound)) return builtin();
    return Fail(std::move(text).error());
  }
  return parse(*text).transform_error(Wrap("ui/" + std::string(name)));
}

}  // namespace tarvik::uilayout::detail
