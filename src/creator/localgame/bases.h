// The bases a game can be made from: found in the folders of whole bases (with their server half:
// rules, server data and scripts), each known base listed whether it is here or not, with why not.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/path.h"

namespace tarvik::localgame {

struct Source {
  std::string ID;
  std::string Name;     // empty when it is not on this machine
  std::string Version;  // likewise
  files::Path Dir;      // likewise
  bool Ready = false;
  std::string Why;  // why not ready, for the user
  bool operator==(const Source&) const = default;
};

// The bases a game may start from, in their order of preference; always listed.
inline constexpr std::string_view kKnownBases[] = {"ferrow", "hollin-legacy", "mirrak", "quessel-public",
                                                   "doltane"};

// The folders to look in: the base sources, build/bases, then beside the program (when its path
// is known) "bases", and "bases-src" and "bases" in the folder above.
std::vector<files::Path> Roots(const files::Path& program);

// The bases of the roots (the first root that has an id wins), then every known or downloaded
// base not found there as not ready: ready first, then known in their order, then by id.
// `library` is the folder of downloaded content; empty for none.
std::vector<Source> Find(const std::vector<files::Path>& roots, const files::Path& library);

}  // namespace tarvik::localgame
