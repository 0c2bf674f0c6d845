// What a benchmark program needs to make its data on disk: a temporary folder removed at exit
// with everything in it, and a stop for data that could not be made.
#pragma once

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/scratch.h"

namespace tarvik::bench {

// tarvik-bench-<name>-<process id>-<number> in the system's temporary folder.
class ScratchFolder : public files::ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name) : files::ScratchFolder(fmt::format("bench-{}", name)) {}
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
