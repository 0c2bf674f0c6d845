// The studio as the game process builds it: the session over the game connection with the
// assistant and its tools for this game, the asset library and the prefab catalogue. This client
// has no studio web page yet.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/path.h"
#include "ui/studio/session.h"

namespace tarvik::skarnclient {

// Where the asset library is looked for: the library's defaults, then "biblioteca" beside the
// program.
std::vector<files::Path> LibraryDirs(const files::Path& program);
// Where the assistant keeps its files, and the game it works on.
struct AssistantPlace {
  files::Path Cache;              // the mirror goes under its "studio" folder
  files::Path Config;             // the token goes in its "studio" folder
  std::string ID, Address, Name;  // the server's
};
// The folder of a game's mirror: the first of the id, the address and "servidor", made safe.
files::Path MirrorFolder(const AssistantPlace& place);

// The opener of a game's studio: baseDir is the server's base as installed here, whole, or empty
// (the tools that read the base's files are then not offered); log takes one line.
studiomode::StudioOpener MakeStudioOpener(files::Path program, files::Path baseDir, AssistantPlace place,
                                          std::function<void(std::string_view)> log);

}  // namespace tarvik::skarnclient
