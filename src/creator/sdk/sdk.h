// The skill guides that the studio's assistant reads from its working folder: Spanish guides
// carried inside the program, the generated references of the script APIs, and the writer that
// puts them under the folder's ".claude/skills" beside whatever skills the user keeps there.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::sdk {

// Every embedded skill file by its path below the skills tree ("crear-mapas/SKILL.md").
std::map<std::string, std::string> Skills();

// The skills' names in byte order: the folder of every path whose last element is "SKILL.md".
std::vector<std::string> SkillNames();

// A manifest name that may be handed to a recursive delete: not empty, no "/", "\", ":" or NUL,
// and neither "." nor "..".
bool PlainName(std::string_view name);

// The manifest left in the skills folder: its first line names the version, then one
// "skill <name>" line a skill, in name order.
std::string Manifest(std::string_view version);

// The four API references by their source names ("client-api.md", "client-api.d.luau",
// "server-api.md", "server-api.d.luau"). The client two are written from the script engine's
// own rows when the program is built; the server two come with the build and are empty
// without them.
std::map<std::string, std::string> References();

// Writes the skills into <game>/.claude/skills: removes every embedded skill and every plain
// name the old manifest lists, writes the embedded files and the references at their places
// (a reference missing from the map gives an empty file), and last the manifest. Folders under
// other names are left alone. Returns the number of skills.
Result<int> WriteSkills(const files::Path& game, const std::map<std::string, std::string>& references,
                        std::string_view version);

}  // namespace tarvik::sdk
