// Files carried inside the program. `tarvik_embed(<target> NAME <Id> DIR <folder>)` in CMake
// generates `tarvik::embedded::<Id>()`, which returns the folder as an EmbeddedTree: paths
// relative to the folder, "/"-separated, in sorted order. Declare it where it is used with
// TARVIK_EMBEDDED(<Id>). An EmbeddedTree is a Tree (tree.h); its folders are those that the
// files' paths imply.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/files/tree.h"

namespace tarvik::files {

struct EmbeddedFile {
  std::string_view path;
  std::span<const std::byte> data;
};

// A view of the generated table; the table lives as long as the program.
class EmbeddedTree final : public Tree {
 public:
  explicit EmbeddedTree(std::span<const EmbeddedFile> files);
  std::span<const EmbeddedFile> Files() const { return files_; }
  // The bytes of a file in place, without copying them.
  Result<std::span<const std::byte>> Bytes(std::string_view name) const;

 private:
  Result<std::string> readFile(std::string_view name, size_t limit) const override;
  Result<NodeType> stat(std::string_view name) const override;
  Result<std::vector<TreeEntry>> list(std::string_view folder) const override;
  const EmbeddedFile* find(std::string_view name) const;

  std::span<const EmbeddedFile> files_;
  // Only for a table that is not in byte order: a sorted copy of its rows.
  std::shared_ptr<const std::vector<EmbeddedFile>> sorted_;
  std::span<const EmbeddedFile> ordered_;
};

}  // namespace tarvik::files

#define TARVIK_EMBEDDED(Id)           \
  namespace tarvik::embedded {        \
  ::tarvik::files::EmbeddedTree Id(); \
  }
