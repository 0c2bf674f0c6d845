// A folder on disk seen as a tree. Every name is resolved beneath the folder (confined.h), so a
// name or a link cannot lead out of it. A folder that does not exist is an empty tree whose
// names are all missing.
#pragma once

#include "foundation/files/path.h"
#include "foundation/files/tree.h"

namespace tarvik::files {

class DiskTree final : public Tree {
 public:
  explicit DiskTree(Path root) : root_(std::move(root)) {}
  const Path& Root() const { return root_; }

 private:
  Result<std::string> readFile(std::string_view name, size_t limit) const override;
  Result<std::string> readHead(std::string_view name, size_t count) const override;
  Result<NodeType> stat(std::string_view name) const override;
  Result<std::vector<TreeEntry>> list(std::string_view folder) const override;

  Path root_;
};

}  // namespace tarvik::files
