// The fixed tree of library folders: every folder a library may hold, with a one-line
// description and its search keywords, and the questions asked about folder paths.
#pragma once

#include <span>
#include <string_view>

namespace tarvik::biblioteca {

struct KnownFolder {
  std::string_view Ruta;
  std::string_view Descripcion;
  std::span<const std::string_view> Palabras;
};

std::span<const KnownFolder> KnownFolders();
// The row of a folder path, or null.
const KnownFolder* FindKnownFolder(std::string_view ruta);

// "/" trimmed from both ends.
std::string_view TrimSlashes(std::string_view path);
// A table folder or a parent of one (after trimming); the empty path is none.
bool IsFolder(std::string_view path);
// Whether `path` lies in `folder` (trimmed; the empty folder holds everything), by whole segments.
bool InFolder(std::string_view path, std::string_view folder);

}  // namespace tarvik::biblioteca
