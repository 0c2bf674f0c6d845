// Collecting the Luau sources below a folder (the server's scripts, a mod's client scripts) by
// their "/"-separated relative paths.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::texts {

using ScriptFiles = std::map<std::string, std::string>;  // relative path: bytes

// Every file ending in ".lua" or ".luau" (exactly so) below folder/name, read whole; no map when
// that folder does not exist. Links are not followed: a script folder from a download must not
// lead a read out of it.
Result<std::optional<ScriptFiles>> LoadLua(const files::Path& folder, std::string_view name);

}  // namespace tarvik::texts
