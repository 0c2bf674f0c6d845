// Walking a folder on disk: the folder itself first, then depth first, each folder's entries in
// ascending byte order of their names (so "casa" and all below it come before "casa-2.json").
// Links are reported as links and never followed; the visitor may skip a folder or stop.
#pragma once

#include <functional>
#include <string>

#include "foundation/error/error.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"

namespace tarvik::files {

struct WalkEntry {
  Path Full;             // the root joined with the relative name
  std::string Relative;  // "/"-separated from the root; "." for the root itself
  FileType Type;         // of the entry itself: a link is kLink
  FileInfo Info;         // of the entry itself, as its folder's listing saw it
};

enum class WalkStep { kContinue, kSkipFolder };

// The visitor's error ends the walk and is its result; so does the first entry that cannot be
// read (a missing root, an unreadable folder). kSkipFolder on a folder passes over what it
// holds; on anything else it is the same as kContinue.
using WalkVisitor = std::function<Result<WalkStep>(const WalkEntry&)>;
Result<void> Walk(const Path& root, const WalkVisitor& visit);

}  // namespace tarvik::files
