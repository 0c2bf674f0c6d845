// Reading a written base back through the program's own loaders: the world shape and shared
// content, the server data, the texts, the schema and the rules bound to it. The generator runs
// it after every write, so a base it leaves behind is one the program can open.
#pragma once

#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::sample {

Result<void> VerifyBase(const files::Path& folder);

// Opens the base with the mod on top and composes the shared content, the Spanish texts and the
// interface, as the game does.
Result<void> VerifyStack(const files::Path& base, const files::Path& mod);

}  // namespace tarvik::sample
