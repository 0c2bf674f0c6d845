// What the studio's assistant is given for a game: every tool it may call, each offered only
// when what it needs is there (the map and prefab tools always; the library search with a
// library; the map picture with the base's graphics on this machine; the graphics search with a
// catalogue for the game's data set), and the skill documents written before each of its turns.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/remote.h"
#include "creator/studio/tool.h"
#include "foundation/files/path.h"
#include "model/biblioteca/library.h"

namespace tarvik::gametools {

struct Setup {
  // The asset library's candidate folders; empty: the defaults without a user cache folder.
  std::function<std::vector<files::Path>()> LibraryDirs;
  std::function<void(std::string_view)> Log;  // one line
};

// The tools for a game: its editor caller, its base reference, and its server's base folder on
// this machine (empty when there is none).
std::vector<studio::Tool> Tools(const Setup& setup, const studio::Caller& call, const std::string& base,
                                const files::Path& folder);

// The asset library found and opened, or none. Finding none is not worth a log line.
std::shared_ptr<biblioteca::Library> Library(const Setup& setup);

// The writer of the skill documents and the references it is given, handed in by the wiring.
struct SkillWriter {
  std::function<std::map<std::string, std::string>()> References;  // by their source names
  std::function<Result<int>(const files::Path& folder, const std::map<std::string, std::string>& references,
                            std::string_view version)>
      Write;
};
// The skill documents this program carries, with their API references.
SkillWriter OwnSkills();
// Writes the skill documents into the folder, under this build's engine code or "dev".
Result<void> Skills(const SkillWriter& writer, const files::Path& folder);

}  // namespace tarvik::gametools
