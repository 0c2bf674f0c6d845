/*
 * Chooses the path of a configuration file, moving a folder with the old name over on the way, and
 * builds the paths to search around the program. DefaultConfig finds the base folder and leaves
 * the choice to ConfigFile.
 */
#include "ui/entry/config.h"

#include "foundation/files/file.h"
#include "platform/os/folders.h"

namespace tarvik::entry {

namespace {
constexpr std::string_view kFolder = "tarvik";
constexpr std::string_view kOldFolder = "skarn-classic";
}  // namespace

files::Path ConfigFile(const files::Path& base, std::string_view name, log::Logger& log,
                       const FolderMove& move) {
  const files::Path folder = base / kFolder;
  const files::Path old = base / kOldFolder;
  // With the new folder present no move is tried, so a successful move also ends the matter for
  // later calls.
  if (!files::Exists(folder) && files::Exists(old)) {
    if (auto moved = move ? move(old, folder) : files::Rename(old, folder); !moved) {
      log.Printf("the configuration stays in {}: {}", files::ToUtf8(old), moved.error().Text());
      return old / files::FromUtf8(name);
    }
  }
  return folder / files::FromUtf8(name);
}

files::Path DefaultConfig(std::string_view name, log::Logger& log) {
  auto base = os::ConfigFolder();
  return ConfigFile(base ? files::FromUtf8(*base) : files::Path("."), name, log);
}

files::Path Executable(std::string_view argv0) {
  if (auto self = os::ExecutablePath()) return files::FromUtf8(*self);
  return files::FromUtf8(argv0);
}

std::array<files::Path, 3> BesideProgram(const files::Path& program, std::string_view name) {
  const files::Path folder = program.parent_path();
  const files::Path leaf = files::FromUtf8(name);
  // The ".." parts stay in the paths as written; nothing here resolves them or checks that they
  // exist.
  return {folder / leaf, folder / ".." / leaf, folder / ".." / ".." / leaf};
}

}  // namespace tarvik::entry
