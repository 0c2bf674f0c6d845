/*
 * Works out the user's folders from environment variables with fixed fallbacks, and the running
 * program's path from /proc. ConfigFolder and CacheFolder share xdgFolder, which needs HomeFolder
 * only when the XDG variable is unset or not absolute: with HOME=/home/u the configuration then
 * lies in /home/u/.config.
 */
#include <limits.h>
#include <unistd.h>

#include "platform/os/folders.h"
#include "platform/os/process.h"

namespace tarvik::os {
namespace {

// An XDG variable counts only when it holds an absolute path.
Result<std::string> xdgFolder(const char* variable, const char* underHome) {
  if (auto value = Getenv(variable); value && value->starts_with('/')) return *value;
  TRY(const std::string home, HomeFolder());
  return home + "/" + underHome;
}

}  // namespace

Result<std::string> HomeFolder() {
  auto home = Getenv("HOME");
  if (!home || home->empty()) return Fail(kNotFound, "os: $HOME is not defined");
  return *home;
}

Result<std::string> ConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }
Result<std::string> CacheFolder() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }

std::string TempFolder() {
  auto temp = Getenv("TMPDIR");
  if (!temp || temp->empty()) return "/tmp";
  return *temp;
}

Result<std::string> ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path without an error, so a result that fills the buffer may be
  // incomplete and counts as a failure.
  if (size <= 0 || size >= static_cast<ssize_t>(sizeof buffer))
    return Fail(kNotFound, "os: own executable not found");
  return std::string(buffer, static_cast<size_t>(size));
}

std::string SoundFontFolder() { return "/usr/share/sounds/sf2"; }

}  // namespace tarvik::os
