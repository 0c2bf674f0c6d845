// What the running program knows of its own version: the source revision and its time, from
// the build record that the build stamps in. A build without a revision, or made from changed
// sources, is a development build, which never updates itself.
#pragma once

#include <string>

#include "foundation/text/times.h"

namespace tarvik::selfupdate {

struct BuildRecord {
  std::string Revision;   // "vcs.revision"
  bool Modified = false;  // "vcs.modified"
  std::string Time;       // "vcs.time", RFC 3339
};

// This program's record.
BuildRecord OwnRecord();
// The revision, or "" for a development build.
std::string Running();
// The revision's time in UTC for a record with a revision and unchanged sources; zero otherwise.
text::Time Built(const BuildRecord& record);
text::Time RunningBuilt();

}  // namespace tarvik::selfupdate
