/*
 * Answers from the build target, not the running machine, so the strings are constants.
 */
#include "platform/os/system_name.h"

namespace tarvik::os {

std::string_view SystemName() {
#if defined(__aarch64__)
  constexpr std::string_view kArch = "arm64";
#else
  constexpr std::string_view kArch = "amd64";
#endif
#if defined(__APPLE__)
  return kArch == "arm64" ? "darwin-arm64" : "darwin-amd64";
#else
  return kArch == "arm64" ? "linux-arm64" : "linux-amd64";
#endif
}

// Replacing by rename leaves the running process its old inode.
bool RunningProgramReplaceable() { return true; }

}  // namespace tarvik::os
