// A tree built in memory: files added by name, folders implied by the names (script packages
// handed over by a server, test fixtures).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "foundation/files/tree.h"

namespace tarvik::files {

class MemoryTree final : public Tree {
 public:
  MemoryTree() = default;

  // Adds or replaces a file. The name must pass CheckName and may not be "." or lie where a
  // file is already a folder's place, or a folder a file's (kBadName).
  Result<void> Add(std::string_view name, std::string content);
  size_t Size() const { return files_.size(); }

 private:
  Result<std::string> readFile(std::string_view name, size_t limit) const override;
  Result<NodeType> stat(std::string_view name) const override;
  Result<std::vector<TreeEntry>> list(std::string_view folder) const override;

  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace tarvik::files
