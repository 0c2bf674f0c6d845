// Games from repositories the user brings: a clone already on this machine, or an address the
// launcher clones into its library. Such a clone usually has an outside origin (a hosting
// service, a company server); before its server starts, a game takes what others pushed there,
// by fast-forward only. Everything that talks to the origin runs with the user's own git
// configuration, credentials and hooks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "creator/localgame/library.h"

namespace tarvik::localgame {

// "tiene cambios sin guardar como versión: no se trajo lo que otros subieron".
inline constexpr ErrorKind kUnsaved{"localgame: unsaved changes"};

// The public hosting service whose short addresses ("HOST/owner/repo") users copy.
inline constexpr std::string_view kShortHost = "github.com";

using StageFn = std::function<void(std::string_view stage)>;

// What the user typed is a repository address rather than a folder.
bool IsAddress(std::string_view text);

// The name a clone of the address is given: its last segment without ".git".
std::string RepoName(std::string_view address);

// Brings into the game's base what others pushed to its outside origin: nothing without one, or
// off "main"; refused while the work tree has changes; a fast-forward or nothing.
Result<void> Refresh(const tasks::StopToken& stop, const files::Path& folder);

}  // namespace tarvik::localgame
