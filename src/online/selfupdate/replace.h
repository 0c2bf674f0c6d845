// Putting a downloaded program in the place of the running one with a way back, removing what
// an earlier update left, and starting the new program.
//
// With `aside`, the old program stays beside the new one as P + ".old" until Cleanup at a later
// start. Where a running program's file can be replaced by a rename (POSIX), P is first linked
// to P + ".old" and the ready file is renamed over P, so that P is never missing; elsewhere (and
// on a file system without links) P is renamed to P + ".old" and put back if the ready file
// cannot take its place.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::selfupdate {

inline constexpr std::chrono::seconds kRenameRetry{10};

// Renames, retrying a failure that is not a missing file with pauses of 50 ms doubling up to
// 1 s, until a try fails more than `limit` after the first.
Result<void> RetryingRename(const files::Path& from, const files::Path& to,
                            std::chrono::milliseconds limit = kRenameRetry);

Result<void> Replace(const files::Path& program, const files::Path& fresh, bool aside);

// Removes ".vexal-update-" files over an hour old beside the program, then P + ".old" (its
// absence is no failure).
Result<void> Cleanup(const files::Path& program);

// Starts the program with the arguments after its name and exactly this environment, its
// standard streams connected to nothing, and does not wait for it.
Result<void> Restart(const files::Path& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment);

namespace detail {
// Replace with its renames made by `rename` (tests make one fail).
using Renamer = std::function<Result<void>(const files::Path& from, const files::Path& to)>;
Result<void> Replace(const files::Path& program, const files::Path& fresh, bool aside, const Renamer& rename,
                     bool replaceable);
}  // namespace detail

}  // namespace tarvik::selfupdate
