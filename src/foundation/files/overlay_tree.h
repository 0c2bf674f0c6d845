// Trees laid over each other, lowest first: a name is read from the topmost layer that has it
// (a mod's copy of a file over the base's), and a folder lists what all layers hold in it.
#pragma once

#include <memory>
#include <vector>

#include "foundation/files/tree.h"

namespace tarvik::files {

class OverlayTree final : public Tree {
 public:
  explicit OverlayTree(std::vector<std::unique_ptr<const Tree>> layers) : layers_(std::move(layers)) {}

 private:
  // A layer's failure other than kNotFound is returned at once: a broken file is not hidden by
  // a lower layer's copy.
  Result<std::string> readFile(std::string_view name, size_t limit) const override;
  Result<std::string> readHead(std::string_view name, size_t count) const override;
  Result<NodeType> stat(std::string_view name) const override;
  Result<std::vector<TreeEntry>> list(std::string_view folder) const override;

  std::vector<std::unique_ptr<const Tree>> layers_;
};

}  // namespace tarvik::files
