// The Game tab's tree of the base's files: folders in the order their first file comes, a
// closed folder hiding everything under it, files deleted in the draft left out.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "creator/studio/request.h"

namespace tarvik::studiomode {

struct FileRow {
  std::string Path;  // of the folder or file, segments joined by "/"
  std::string Name;  // the last segment
  int64_t Depth = 0;
  bool Folder = false;
  bool operator==(const FileRow&) const = default;
};

// The rows shown with the folders of `open` open.
std::vector<FileRow> FileRows(const std::vector<studio::File>& files,
                              const std::set<std::string, std::less<>>& open);

}  // namespace tarvik::studiomode
