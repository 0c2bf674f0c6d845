// The configuration operations of the stand-in's editor, which the studio's web page sends:
// "config" lists the base's TOML configuration files with their tables and keys, and "set"
// changes one key's value in place, through the studio's TOML editor and one workspace write.
#pragma once

#include <string_view>

#include "creator/studio/request.h"
#include "creator/studio/workspace.h"
#include "foundation/error/error.h"

namespace tarvik::standin {

Result<studio::Reply> ConfigOp(const studio::Workspace& w, std::string_view who, const studio::Request& r);

}  // namespace tarvik::standin
