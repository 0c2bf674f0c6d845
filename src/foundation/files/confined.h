// Reading beneath a root folder with names from outside (a mod's files, a script's module, an
// archive's entry): every element of the name is resolved inside the root, and a ".." or a link
// that would lead out is refused. A lexical check cannot promise this, since a link inside the
// root can point anywhere; the system resolves the name itself (openat2 RESOLVE_BENEATH on
// Linux; element by element without following links elsewhere).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"

namespace tarvik::files {

inline constexpr ErrorKind kOutside{"files: outside the root"};

// Every open of content goes through here. `name` is "/"-separated and must pass CheckName
// ("." is the root itself). Fails with kBadName before touching the disk, kOutside for a way
// out, kNotFound when it does not exist, and kNotRegular, without waiting, for anything but a
// regular file (file.h).
Result<File> OpenBeneath(const Path& root, std::string_view name);
// The whole file beneath the root, at most `limit` bytes (ReadWhole of file.h): a file larger
// than the limit fails with kTooLarge before any of it is read.
Result<std::string> ReadBeneath(const Path& root, std::string_view name, size_t limit);
// A file named by its path, read as ReadBeneath reads a name beneath the file's own folder: a
// link in its place that leads out of that folder is refused. For the files that stand for a
// whole folder (a base's manifest and listing), whose folder came from outside.
Result<std::string> ReadInFolder(const Path& file, size_t limit);
// The first `count` bytes of the file beneath the root, or all of it when it is shorter: enough
// for a format to judge its header before the body is read.
Result<std::string> ReadHeadBeneath(const Path& root, std::string_view name, size_t count);
// What the name leads to (a link inside the root is followed).
Result<FileInfo> InfoBeneath(const Path& root, std::string_view name);

struct FolderEntry {
  std::string Name;
  FileType Type;  // a link is kLink, not what it leads to
};
// The entries of a folder beneath the root, in ascending byte order of their names.
Result<std::vector<FolderEntry>> ListBeneath(const Path& root, std::string_view name);

}  // namespace tarvik::files
