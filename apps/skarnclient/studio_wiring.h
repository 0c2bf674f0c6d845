// The studio as the game process builds it: the session over the game connection with the
// assistant's tools for this game, the asset library and the prefab catalogue. This client has no assistant
// and no studio web page.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "foundation/files/path.h"
#include "ui/studio/session.h"

namespace tarvik::skarnclient {

// Where the asset library is looked for: the library's defaults, then "biblioteca" beside the
// program.
std::vector<files::Path> LibraryDirs(const files::Path& program);
// The opener of a game's studio: baseDir is the server's base as installed here, whole, or empty
// (the tools that read the base's files are then not offered); log takes one line.
studiomode::StudioOpener MakeStudioOpener(files::Path program, files::Path baseDir,
                                          std::function<void(std::string_view)> log);

}  // namespace tarvik::skarnclient
