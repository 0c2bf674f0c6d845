// A base's asset listing, assets.manifest: every listed file with its SHA-256 and size, and
// whether the base's authors made it by hand. The listing makes a base checkable (opening
// compares the disk with it) and names its content (a stack's hash is made from listings alone,
// so a client and a server agree without exchanging files). Also the classes of listing paths:
// which files are listed, server-only, tests, media, documents or shared data.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"

namespace tarvik::base {

inline constexpr std::string_view kListingFile = "assets.manifest";

struct Entry {
  std::string SHA256;  // lower-case hexadecimal
  int64_t Size = 0;
  bool Hand = false;  // made by the base's authors, not by an importer
  bool operator==(const Entry&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("sha256", &Entry::SHA256), f("size", &Entry::Size), f("hand", &Entry::Hand, fields::kOmitZero);
  }
};

// By clean "/"-separated path relative to the base folder; the map keeps byte order.
using Files = std::map<std::string, Entry>;

using PathFilter = std::function<bool(std::string_view path)>;

// File classes: pure tests of a listing path.
bool RepositoryFile(std::string_view path);  // the base's git repository, not the base
bool Listed(std::string_view path);
bool ServerOnly(std::string_view path);  // under server/, rules/ or scripts/
bool Test(std::string_view path);        // under tests/
bool Media(std::string_view path);       // pictures, sounds, music
bool Document(std::string_view path);    // .md, .txt
bool Shared(std::string_view path);      // data that clients and servers must agree on

// "path %q is not a clean relative path of the base" unless the path can be a listing key.
Result<void> CheckPath(std::string_view path);

Result<Files> ReadFiles(const files::Path& file);
// The listed files of the folder as they are on disk, none marked hand-made. Repository files
// are passed over before links are refused, so a linked .git is fine. `known` holds files that
// the caller has just written there from content it checked already: those are listed with its
// entries (hand flags dropped) without being read again.
Result<Files> Scan(const files::Path& folder, const Files& known = {});
// The listing file's bytes: one space a level, keys in byte order, a final line feed.
Result<std::string> Encode(const Files& listing);
// Writes assets.manifest in the folder, in place.
Result<void> Write(const Files& listing, const files::Path& folder);

// SHA-256 over one "path sha256 size\n" line per path that passes, in byte order. Reads no file.
std::string Hash(const Files& listing, const PathFilter& filter);
// Every listed file that passes is on disk with its listed SHA-256 and size; the first that is
// not fails.
Result<void> Check(const Files& listing, const files::Path& folder, const PathFilter& filter);
// Every difference between the listing and the folder: "changed: ", "missing: ", "not listed: "
// lines, or the scan's failure alone.
std::vector<std::string> Verify(const Files& listing, const files::Path& folder);
// The same problems, against a scan already made.
std::vector<std::string> Compare(const Files& listing, const Files& scanned);
// The fresh listing, with hand flags carried over from the old by path, else by content.
Files Relist(const Files& old, const Files& fresh);

struct StreamHash {
  std::string SHA256;
  int64_t Size = 0;
};
Result<StreamHash> HashOf(files::Reader& stream);

}  // namespace tarvik::base
