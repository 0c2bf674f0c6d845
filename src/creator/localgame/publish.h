// Publishing a clone to its outside origin with the user's own git: what the origin has is taken
// first, the user's versions go on top of it, the base's file list is made again from what is
// committed, and only then is "main" pushed. A lock in the git folder keeps two publications of
// one repository apart; a rebase a publication began is marked there, so that one left halfway
// by a kill is undone before the next start or publication, and a rebase the user began by hand
// is never touched.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/tasks/stop.h"

namespace tarvik::localgame {

// The git folder holds a rebase that no publication began: the user's, left for them.
inline constexpr ErrorKind kUsersRebase{"localgame: the user's rebase"};

// The file in the git folder that names the rebase a publication runs.
inline constexpr std::string_view kRebaseMark = "tarvik-rebase";
inline constexpr std::string_view kUploadLock = "tarvik-upload.lock";

struct Published {
  std::string Origin;   // the origin's address
  bool Pulled = false;  // the identity service took the request to update the servers
};

// Pushes the clone's "main" to its outside origin. `stage` (may be empty) hears each step;
// `service` is the identity service's address, asked to have the base's servers pull (empty:
// not asked).
Result<Published> UploadOrigin(const tasks::StopToken& stop, const files::Path& folder, std::string_view name,
                               std::string_view email, const std::function<void(std::string_view)>& stage,
                               std::string_view service);

// Undoes a rebase a publication left halfway; a rebase of the user's own stays as it is.
Result<void> Recover(const tasks::StopToken& stop, const files::Path& folder);

// Asks the identity service to have the servers that run this base take its new version.
Result<void> AskPull(const tasks::StopToken& stop, std::string_view service);

}  // namespace tarvik::localgame
