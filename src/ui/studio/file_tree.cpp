/*
 * Builds the visible rows in one pass, walking each path from its first folder down and stopping
 * at the first closed one. `given` keeps a folder from getting a second row when its files are
 * scattered through the list.
 */
#include "ui/studio/file_tree.h"

#include <string_view>
#include <unordered_set>

namespace tarvik::studiomode {

std::vector<FileRow> FileRows(const std::vector<studio::File>& files,
                              const std::set<std::string, std::less<>>& open) {
  std::vector<FileRow> rows;
  std::unordered_set<std::string_view> given;
  given.reserve(files.size());
  rows.reserve(files.size());
  // Files of a folder mostly come together: the folder just met at a depth needs no look-up.
  std::vector<std::string_view> last;
  for (const studio::File& file : files) {
    if (file.Deleted) continue;
    const std::string_view path = file.Path;
    size_t start = 0;
    int64_t depth = 0;
    bool shown = true;
    for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', start)) {
      const std::string_view prefix = path.substr(0, slash);
      if (last.size() <= size_t(depth)) last.resize(size_t(depth) + 1);
      const bool known = last[size_t(depth)] == prefix;
      last[size_t(depth)] = prefix;
      if (!known && given.insert(prefix).second)
        rows.push_back(
            {.Path = prefix, .Name = path.substr(start, slash - start), .Depth = depth, .Folder = true});
      start = slash + 1;
      ++depth;
      // The closed folder has its own row by now: with "a" open and "a/b" closed, "a/b/c.toml"
      // yields "a" and "a/b" but no file row.
      if (open.find(prefix) == open.end()) {
        shown = false;
        break;
      }
    }
    if (shown) rows.push_back({.Path = path, .Name = path.substr(start), .Depth = depth});
  }
  return rows;
}

}  // namespace tarvik::studiomode
