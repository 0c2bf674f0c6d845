// The studio as the game process builds it: the session over the game connection with the game
// tools, the asset library and the prefab catalogue. This client has no assistant and no studio
// web page.
#pragma once

#include <vector>

#include "foundation/files/path.h"
#include "ui/studio/session.h"

namespace tarvik::skarnclient {

// Where the asset library is looked for: the library's defaults, then "biblioteca" beside the
// program.
std::vector<files::Path> LibraryDirs(const files::Path& program);
studiomode::StudioOpener MakeStudioOpener(files::Path program);

}  // namespace tarvik::skarnclient
