#include "foundation/files/disk_tree.h"

#include "foundation/files/confined.h"

namespace tarvik::files {

Result<std::string> DiskTree::readFile(std::string_view name, size_t limit) const {
  return ReadBeneath(root_, name, limit);
}

Result<std::string> DiskTree::readHead(std::string_view name, size_t count) const {
  return ReadHeadBeneath(root_, name, count);
}

Result<NodeType> DiskTree::stat(std::string_view name) const {
  TRY(const FileInfo info, InfoBeneath(root_, name));
  return info.Type == FileType::kFolder ? NodeType::kFolder : NodeType::kFile;
}

Result<std::vector<TreeEntry>> DiskTree::list(std::string_view folder) const {
  TRY(const auto entries, ListBeneath(root_, folder));
  std::vector<TreeEntry> out;
  for (const FolderEntry& entry : entries) {
    NodeType type = entry.Type == FileType::kFolder ? NodeType::kFolder : NodeType::kFile;
    if (entry.Type == FileType::kLink) {
      // A link counts as what it leads to inside the root; one that leads out or nowhere is
      // listed as a file, so that reading it reports why.
      const auto info = InfoBeneath(root_, JoinName(folder, entry.Name));
      if (info && info->Type == FileType::kFolder) type = NodeType::kFolder;
    }
    out.push_back({entry.Name, type});
  }
  return out;
}

}  // namespace tarvik::files
