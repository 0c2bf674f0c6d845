// A folder of one's own in the system's temporary folder, for tests, benchmarks and sample data:
// tarvik-<kind>-<process id>-<number>, so that programs of several trees and several folders of
// one program never meet. It is made empty (a leftover of an earlier process with the same id is
// removed first) and removed with everything in it when the object goes.
#pragma once

#include <string_view>

#include "foundation/files/path.h"

namespace tarvik::files {

class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view kind);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder's canonical path.
  const Path& Root() const { return root_; }

 private:
  Path root_;
};

}  // namespace tarvik::files
