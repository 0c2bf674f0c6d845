#include "ui/studio/file_tree.h"

#include <string_view>
#include <unordered_set>

namespace tarvik::studiomode {

std::vector<FileRow> FileRows(const std::vector<studio::File>& files,
                              const std::set<std::string, std::less<>>& open) {
  std::vector<FileRow> rows;
  std::unordered_set<std::string> given;
  for (const studio::File& file : files) {
    if (file.Deleted) continue;
    const std::string_view path = file.Path;
    size_t start = 0;
    int64_t depth = 0;
    bool shown = true;
    for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', start)) {
      const std::string prefix(path.substr(0, slash));
      if (given.insert(prefix).second)
        rows.push_back({.Path = prefix,
                        .Name = std::string(path.substr(start, slash - start)),
                        .Depth = depth,
                        .Folder = true});
      start = slash + 1;
      ++depth;
      if (!open.contains(prefix)) {
        shown = false;
        break;
      }
    }
    if (shown) rows.push_back({.Path = file.Path, .Name = std::string(path.substr(start)), .Depth = depth});
  }
  return rows;
}

}  // namespace tarvik::studiomode
