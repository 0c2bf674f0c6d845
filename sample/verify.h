// Reading a written base back through the program's own loaders: the world shape and shared
// content, the server data, the texts, the schema and the rules bound to it. The generator runs
// it after every write, so a base it leaves behind is one the program can open.
#pragma once

#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::sample {

Result<void> VerifyBase(const files::Path& folder);

}  // namespace tarvik::sample
