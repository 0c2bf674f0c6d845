// Naming packs by reference ("author/name@1" for any 1.x, "author/name@1.4.2" for exactly that),
// listing the packs found in folders, choosing one pack for each reference, and completing a
// list of references with the packs they use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "foundation/json/codec.h"
#include "model/packs/pack.h"

namespace tarvik::packs {

struct Ref {
  std::string ID;
  std::string Version;
  // Whether a pack of this id and version satisfies the reference.
  bool Matches(std::string_view id, std::string_view version) const;
};

Result<Ref> ParseRef(std::string_view text);
// Whether version a is newer than b, part by part over the first three.
bool Newer(std::string_view a, std::string_view b);

// A pack archive found on disk. Its JSON form is one object: the manifest's keys, then where the
// archive was found (the fields listed here).
struct Info {
  packs::Manifest Manifest;
  std::string Path;    // the archive
  std::string SHA256;  // left empty by Find
  int64_t Size = 0;    // the archive's bytes; 0 when unreadable
  std::string Ref() const { return Manifest.ID + "@" + Manifest.Version; }
  static constexpr auto Fields(auto& f) {
    return f("archivo", &Info::Path), f("sha256", &Info::SHA256, fields::kOmitZero), f("bytes", &Info::Size);
  }
};

// "build/packs", then the packs folder in this user's cache when there is one.
std::vector<files::Path> DefaultDirs();
// The packs in the folders, first of each id and version kept, complete packs last, each group
// by name. Folders and archives that cannot be read, or are not packs, are left out.
std::vector<Info> Find(const std::vector<files::Path>& folders);
// One pack per reference, the newest that matches; among equal versions the first listed.
Result<std::vector<Info>> Resolve(const std::vector<std::string>& refs, const std::vector<Info>& infos);
// The references with every pack they use, directly or not, standing before its users; each id
// once, its first reference kept.
Result<std::vector<std::string>> WithDeps(const std::vector<std::string>& refs,
                                          const std::vector<Info>& infos);

}  // namespace tarvik::packs

template <>
struct tarvik::json::Codec<tarvik::packs::Info> {
  static void Write(Writer& w, const packs::Info& info);
  static Result<void> Read(Reader& r, const Value& v, packs::Info& into);
  static bool IsZero(const packs::Info& info);
};
