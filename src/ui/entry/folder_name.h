// A folder name made from a server's id or address: each run of characters other than ASCII
// letters, digits, ".", "_" and "-" becomes one "_" (a character beyond ASCII is such a run of
// bytes); a name of dots alone becomes "_". The studio keeps a game's mirror under such a name.
#pragma once

#include <string>
#include <string_view>

namespace tarvik::entry {

std::string FolderName(std::string_view text);

}  // namespace tarvik::entry
