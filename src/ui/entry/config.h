// Where the launcher keeps its files: the configuration folder "tarvik" in the user's folder for
// configuration (taking over the older "skarn-classic" folder once), and the folders searched
// beside the program for what ships with it.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "foundation/files/path.h"
#include "foundation/log/log.h"

namespace tarvik::entry {

// `name` inside the folder "tarvik" of `base`. When that folder is missing and the old
// "skarn-classic" is there, the old one is renamed to "tarvik" first; when that fails, the
// failure is logged and the name inside the old folder comes back. Nothing is created.
// `move` renames a folder (files::Rename when none is given).
using FolderMove = std::function<Result<void>(const files::Path& from, const files::Path& to)>;
files::Path ConfigFile(const files::Path& base, std::string_view name, log::Logger& log,
                       const FolderMove& move = {});

// ConfigFile over the user's folder for configuration, or "." when the system cannot tell.
files::Path DefaultConfig(std::string_view name, log::Logger& log);

// The program's own path as the system reports it, else `argv0`.
files::Path Executable(std::string_view argv0);

// For the folder D of the program: D/name, D/../name and D/../../name, in this order.
std::array<files::Path, 3> BesideProgram(const files::Path& program, std::string_view name);

}  // namespace tarvik::entry
