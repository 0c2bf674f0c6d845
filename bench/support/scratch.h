// What a benchmark program needs to make its data on disk: a temporary folder removed at exit
// with everything in it, and a stop for data that could not be made.
#pragma once

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "foundation/error/error.h"
#include "foundation/files/system.h"

namespace tarvik::bench {

// tarvik-bench-<name>-<process id> in the system's temporary folder.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name)
      : root_(std::filesystem::temp_directory_path() /
              fmt::format("tarvik-bench-{}-{}", name, files::sys::OwnProcessId())) {
    std::filesystem::create_directories(root_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// Without its data a benchmark measures nothing: say why and end the program.
template <class T>
void Must(const Result<T>& result) {
  if (!result) {
    std::fprintf(stderr, "bench data: %s\n", result.error().Text().c_str());
    std::exit(2);
  }
}

}  // namespace tarvik::bench
