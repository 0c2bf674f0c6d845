#include "foundation/files/scratch.h"

#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "foundation/files/system.h"

namespace tarvik::files {

ScratchFolder::ScratchFolder(std::string_view kind) {
  static std::atomic<int> counter{0};
  root_ = std::filesystem::temp_directory_path() /
          fmt::format("tarvik-{}-{}-{}", kind, sys::OwnProcessId(), counter++);
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_);
  root_ = std::filesystem::canonical(root_);
}

ScratchFolder::~ScratchFolder() {
  // A test may leave the folder closed to its owner; open it again so that it can go.
  std::error_code ignored;
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace tarvik::files
