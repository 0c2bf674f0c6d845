// Files carried inside the program. `tarvik_embed(<target> NAME <Id> DIR <folder>)` in CMake
// generates `tarvik::embedded::<Id>()`, which returns the folder as an EmbeddedTree: paths
// relative to the folder, "/"-separated, in sorted order. Declare it where it is used with
// TARVIK_EMBEDDED(<Id>).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tarvik::files {

struct EmbeddedFile {
  std::string_view path;
  std::span<const std::byte> data;
};

// A view of the generated table; the table lives as long as the program.
class EmbeddedTree {
 public:
  explicit EmbeddedTree(std::span<const EmbeddedFile> files) : files_(files) {}
  std::span<const EmbeddedFile> Files() const { return files_; }

 private:
  std::span<const EmbeddedFile> files_;
};

}  // namespace tarvik::files

#define TARVIK_EMBEDDED(Id)           \
  namespace tarvik::embedded {        \
  ::tarvik::files::EmbeddedTree Id(); \
  }
