// The file classes of listing paths, as tables of names.

#include <algorithm>
#include <array>
#include <string>

#include "foundation/files/path.h"
#include "foundation/text/quote.h"
#include "model/base/listing.h"
#include "model/base/manifest.h"

namespace tarvik::base {

namespace {

// Compared with the first element of a path that has a "/", so ".git/config" matches but
// "a/.git/config" does not.
constexpr std::array<std::string_view, 3> kRepositoryFolders = {".git", ".github", ".claude"};
// Compared with a whole path without "/": a README.md inside a folder is an ordinary file of the
// base.
constexpr std::array<std::string_view, 7> kRepositoryTop = {".git",    "README.md", "LICENSE",  ".github",
                                                            ".claude", "CLAUDE.md", "AGENTS.md"};
// Files of a base folder that describe the base rather than belong to it (top level only).
constexpr std::array<std::string_view, 4> kReserved = {kManifestFile, kListingFile, "report.json",
                                                       "manifest.json"};
constexpr std::array<std::string_view, 3> kServerFolders = {"server", "rules", "scripts"};
constexpr std::array<std::string_view, 10> kMedia = {".png", ".jpg", ".jpeg", ".gif", ".bmp",
                                                     ".ogg", ".wav", ".mp3",  ".mid", ".midi"};
constexpr std::array<std::string_view, 2> kDocuments = {".md", ".txt"};

template <size_t N>
bool oneOf(const std::array<std::string_view, N>& table, std::string_view text) {
  return std::find(table.begin(), table.end(), text) != table.end();
}

// Without a "/" find gives npos and the whole path is returned, so a bare "server" counts as
// server-only too.
std::string_view firstElement(std::string_view path) { return path.substr(0, path.find('/')); }

// From the last "." of the last element, lower case; an element ends at "/" or "\".
std::string extension(std::string_view path) {
  // "a.b/c" gives nothing, as the dot lies outside the last element; "x/A.PNG" gives ".png".
  size_t cut = path.find_last_of("/\\");
  std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
  size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(last.substr(dot));
  for (char& c : ext) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return ext;
}

}  // namespace

bool RepositoryFile(std::string_view path) {
  if (path.find('/') != std::string_view::npos) return oneOf(kRepositoryFolders, firstElement(path));
  return oneOf(kRepositoryTop, path);
}

bool Listed(std::string_view path) {
  // Reserved names match the whole path, so "shared/report.json" is still listed, while ".actual"
  // is left out at any depth.
  return !RepositoryFile(path) && !oneOf(kReserved, path) && !path.ends_with(".actual");
}

bool ServerOnly(std::string_view path) { return oneOf(kServerFolders, firstElement(path)); }
bool Test(std::string_view path) { return firstElement(path) == "tests"; }
bool Media(std::string_view path) { return oneOf(kMedia, extension(path)); }
bool Document(std::string_view path) { return oneOf(kDocuments, extension(path)); }
// Whatever no other class claims, so a file of an unknown kind is shared and Open checks it.
// "server/a.png" is both media and server-only, and is checked as the latter.
bool Shared(std::string_view path) {
  return !ServerOnly(path) && !Media(path) && !Document(path) && !Test(path);
}

Result<void> CheckPath(std::string_view path) {
  // Cleaning turns "a/../b" into "b", which differs and is refused. A leading ".." survives
  // cleaning, so it needs tests of its own.
  bool clean = !path.empty() && !path.starts_with('/') && files::CleanSlash(path) == path && path != ".." &&
               !path.starts_with("../") && path.find('\\') == std::string_view::npos &&
               !oneOf(kReserved, path) && !RepositoryFile(path);
  if (!clean) return Fail("path {} is not a clean relative path of the base", text::Quote(path));
  return {};
}

}  // namespace tarvik::base
