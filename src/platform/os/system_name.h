// The name of the system and processor this program was built for, as release files and the
// version line name them ("linux-amd64", "windows-amd64").
#pragma once

#include <string_view>

namespace tarvik::os {

std::string_view SystemName();

// Whether a running program's file can be replaced by renaming another file over it (POSIX);
// where it cannot (Windows), it can still be renamed away.
bool RunningProgramReplaceable();

}  // namespace tarvik::os
