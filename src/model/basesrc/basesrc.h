// Where the sources of the bases live: the folder that `make bases` clones them into, which a
// developer may move with the environment setting SKARN_BASES_SRC. The setting is read on every
// call, so a test or a tool that changes it sees the change at once.
#pragma once

#include <string_view>

#include "foundation/files/path.h"

namespace tarvik::basesrc {

inline constexpr std::string_view kEnvironment = "SKARN_BASES_SRC";
inline constexpr std::string_view kDefault = "build/bases-src";

// SKARN_BASES_SRC cleaned when it is absolute, else `root` joined with it; `root` joined with
// build/bases-src when the setting is unset or empty. Joins are cleaned, so RootOf(".") is
// build/bases-src.
files::Path RootOf(const files::Path& root);

// The sources folder of one base: RootOf(root) joined with the id ("author/name" becomes two
// folders). The id is one of the base id pattern, so it cannot climb out.
files::Path Dir(const files::Path& root, std::string_view id);

}  // namespace tarvik::basesrc
