// Zip archives written byte by byte, as an outside tool would write them, for the source
// archives of original games in the stand-in, hostile ones included: names as given ("../x",
// "C:x", "/x", "a\..\..\x", "NUL"), links and special entries, and entries that declare fewer
// bytes than they hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvik::storestandin {

struct ZipEntry {
  enum class Kind { kFile, kFolder, kLink, kDevice };
  std::string Name;   // stored exactly so
  std::string Bytes;  // a file's content, or a link's target
  Kind What = Kind::kFile;
  std::optional<uint32_t> DeclaredSize;  // the uncompressed size written; absent: the true one
  bool Deflate = true;                   // else stored

  static ZipEntry File(std::string name, std::string bytes) { return {std::move(name), std::move(bytes)}; }
  static ZipEntry Folder(std::string name) {
    return {std::move(name), {}, Kind::kFolder, std::nullopt, false};
  }
  static ZipEntry Link(std::string name, std::string target) {
    return {std::move(name), std::move(target), Kind::kLink, std::nullopt, false};
  }
};

std::string MakeZip(const std::vector<ZipEntry>& entries);

}  // namespace tarvik::storestandin
