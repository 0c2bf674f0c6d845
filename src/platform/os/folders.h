// Where this user's files go, and where this program is.
#pragma once

#include <string>

#include "foundation/error/error.h"

namespace tarvik::os {

// The user's folder for configuration ($XDG_CONFIG_HOME or ~/.config; %AppData% on Windows).
Result<std::string> ConfigFolder();
// The user's folder for caches ($XDG_CACHE_HOME or ~/.cache; %LocalAppData% on Windows).
Result<std::string> CacheFolder();
// The folder for temporary files ($TMPDIR or /tmp; the user's temporary folder on Windows).
std::string TempFolder();
// The user's home folder.
Result<std::string> HomeFolder();
// The absolute path of the running program.
Result<std::string> ExecutablePath();
// Where the system keeps SoundFonts for every program (/usr/share/sounds/sf2); empty where the
// system has no such folder (Windows).
std::string SoundFontFolder();

}  // namespace tarvik::os
