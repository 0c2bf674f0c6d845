// The helper's saved session: the identity service's address and a protected token, kept in the
// user's configuration folder (never in a repository), so that a later fetch or pull finds it.
#pragma once

#include <optional>

#include "creator/gitremote/remote.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::gitremote {

// The session given in the environment (TARVIK_SESSION, TARVIK_ID) is saved in `folder` and
// used; without it, the one saved before; with neither, an empty one.
Result<Session> SessionFrom(const std::optional<std::string>& token,
                            const std::optional<std::string>& service, const files::Path& folder);

}  // namespace tarvik::gitremote
