/*
 * Answers two questions about the platform with constants for 64-bit Windows.
 */
#include "platform/os/system_name.h"

namespace tarvik::os {

std::string_view SystemName() { return "windows-amd64"; }

bool RunningProgramReplaceable() { return false; }

}  // namespace tarvik::os
