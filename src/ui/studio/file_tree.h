// The Game tab's tree of the base's files: folders in the order their first file comes, a
// closed folder hiding everything under it, files deleted in the draft left out.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/request.h"

namespace tarvik::studiomode {

// A row's texts are views into the paths of the files it was made from.
struct FileRow {
  std::string_view Path;  // of the folder or file, segments joined by "/"
  std::string_view Name;  // the last segment
  int64_t Depth = 0;
  bool Folder = false;
  bool operator==(const FileRow&) const = default;
};

// The rows shown with the folders of `open` open; they hold views into `files`.
std::vector<FileRow> FileRows(const std::vector<studio::File>& files,
                              const std::set<std::string, std::less<>>& open);

}  // namespace tarvik::studiomode
