// A loaded base: its folder, its manifest and its listing; where the base with an id is found,
// whether its data files are whole, whether a copy is a player's, and which of its files may be
// handed to players.
#pragma once

#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/base/listing.h"
#include "model/base/manifest.h"

namespace tarvik::base {

struct Base {
  files::Path Dir;  // as passed to Load
  base::Manifest Manifest;
  base::Files Files;

  // Whether a file of the base may be given to players: listed, not server-only, not a test,
  // and in an "import" base made by hand.
  bool Distributable(std::string_view path) const;
};

// A folder holding a regular file base.toml (a link to one counts).
bool IsBaseFolder(const files::Path& folder);

// base.toml, then assets.manifest.
Result<Base> Load(const files::Path& folder);

// `target` itself when it is a base folder; else, for an id, the first base folder among the
// sources folder, build/bases and "bases" beside the program.
Result<files::Path> Locate(std::string_view target, const files::Path& program);

// Locate, Load, and check every listed shared and server-only file against the disk.
Result<Base> Open(std::string_view target, const files::Path& program);

// A base without a rules folder: the copy a player holds, server-only files left out.
bool PlayersCopy(const files::Path& folder);

}  // namespace tarvik::base
