// A game server's base manifest, read in pages over an install's connection and checked so that
// it is safe to use; the rule every path and mod name from a server must pass; which files the
// cache still lacks; and copying cached files into a base folder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "online/resource/cache.h"
#include "online/resource/conn.h"
#include "wire/protocol/resources.h"
#include "wire/protocol/session.h"

namespace tarvik::resource {

using BaseFile = protocol::BaseFile;

inline constexpr uint32_t kMaxPages = 1024;
inline constexpr int64_t kMaxFile = int64_t(256) << 20;
inline constexpr int64_t kMaxBase = int64_t(4) << 30;

// The base manifest as a server hands it out.
struct Fetched {
  std::string Base;  // the identity of the stack the server plays
  std::string Name;
  std::string Licenses;           // shown to the player
  std::string Hash;               // the base's content hash as the server states it
  std::vector<std::string> Mods;  // "id@version", in stack order
  std::vector<BaseFile> Files;    // in the order the pages and entries arrived
};

// Not empty, relative, clean, no "." alone, no "\", ":" or NUL, and no device name anywhere.
bool Safe(std::string_view path);

// A path in the form that Windows compares names in: letters in upper case and each element
// without the dots and spaces that end it. Two paths of one form are one file there, so no two
// such files of a manifest may be placed at once.
std::string OneFileForm(std::string_view path);

// Reads every page and checks the mods, paths and sizes. On failure the partly filled record
// comes beside the error and is not to be used; errors of the connection pass unchanged.
Result<Fetched> ReadManifest(Conn& conn, Fetched* partial = nullptr);

// Copies each file's cached content to `dir` at its path, making folders; each copy is created
// with `mode` before the process's file-creation mask. A cached file whose size is not the
// entry's fails with the path and kMismatch, so the manifest's limits hold for what is written;
// it is removed from the cache when its bytes are not its content.
Result<void> Place(const Cache& cache, const files::Path& dir, std::span<const BaseFile> files,
                   files::Mode mode = files::Mode{0666});
// One file of Place, copied to `to`, whose folder exists.
Result<void> PlaceOne(const Cache& cache, const files::Path& to, const BaseFile& file, files::Mode mode);

// The files still to fetch, one per content in input order, and every file of each missing
// content. `have` hears of each file whose content is cached.
struct Missing {
  std::vector<BaseFile> Files;
  std::map<Hash, std::vector<BaseFile>> ByHash;
};
Missing MissingOf(const Cache& cache, std::span<const BaseFile> files,
                  const std::function<void(const BaseFile&)>& have);

}  // namespace tarvik::resource
