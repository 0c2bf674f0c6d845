// The pack lock, packs.lock at the top of a game's repository: the content packs, and single
// media files of packs, that the game's media come from. One line per entry:
//   pack <base> <served hash>
//   file <path> <sha256> <size>
// with blank lines and "#" comments allowed when read. Also the content pack record that the
// service lists, and the served hash of a list of files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "online/repos/manifest.h"

namespace tarvik::base {
struct Base;
}

namespace tarvik::repos {

// A content pack as the service lists it.
struct Pack {
  std::string Base;    // the base whose media it holds
  std::string Served;  // its served hash
  std::vector<File> Files;
  static constexpr auto Fields(auto& f) {
    return f("base", &Pack::Base), f("served", &Pack::Served), f("files", &Pack::Files);
  }
  bool operator==(const Pack&) const = default;

  Result<void> Check() const;
};

struct LockPack {
  std::string Base;
  std::string Served;
  bool operator==(const LockPack&) const = default;
};

struct Lock {
  std::vector<LockPack> Packs;
  std::vector<File> Files;  // each with Pack set
  bool operator==(const Lock&) const = default;

  // The text: pack lines ordered by base, then file lines ordered by path. Nothing is checked.
  std::string Bytes() const;
};

// Entries in the order read; the first bad line fails as "packs.lock línea N: reason".
Result<Lock> ParseLock(std::string_view text);

// SHA-256, in hexadecimal, of the lock text holding just these files (their Pack flags play no
// part): the same files in any order give the same hash.
std::string Served(const std::vector<File>& files);

// The base's media files that it may hand to players, ordered by path, with Pack set.
std::vector<File> PackFiles(const base::Base& base);

struct PackID {
  std::string Base;
  std::string Served;
};
// The base's id and the served hash of its PackFiles.
PackID PackOf(const base::Base& base);

}  // namespace tarvik::repos
