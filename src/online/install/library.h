// The library: the folder where the launcher keeps downloaded content. It holds the installed
// bases with their mods ("bases/<install name>", one level deeper below an owner's folder when
// the base's id holds a "/"), the file cache they are built from ("files"), other engines'
// builds ("engines"), source archives and unpacked originals of imported bases, the game
// servers' certificate pins, and "servers.json", the record of which install each server uses.
//
// After each install it prunes what no server uses any more, and it trims itself to a byte
// limit by removing what was used least recently; a folder's modification time is its last use.
// An install being built lies in a ".installing" folder that its builder holds locked for its
// whole life (a lock the system drops when the process dies): pruning and trimming remove such a
// folder only when they can take its lock, and give up on cache files while one is held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/lock.h"
#include "foundation/files/path.h"
#include "online/resource/cache.h"

namespace tarvik::install {

inline constexpr std::string_view kServersFile = "servers.json";
inline constexpr std::string_view kStagingSuffix = ".installing";
inline constexpr std::string_view kUnpackingSuffix = ".unpacking";
inline constexpr std::string_view kEarlyPrefix = ".early-";
// The file inside a staging folder that its builder holds locked.
inline constexpr std::string_view kStagingLock = ".lock";
inline constexpr clock::Nanos kPruneAge = 60 * clock::kMinute;

// One install as remembered for a server.
struct Installed {
  std::string ID;                    // the stack identity it was built for
  std::string Hash;                  // its content hash
  std::string BaseDir;               // the base folder
  std::vector<std::string> ModDirs;  // the mod folders, in stack order
  bool operator==(const Installed&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("ID", &Installed::ID), f("Hash", &Installed::Hash), f("BaseDir", &Installed::BaseDir),
           f("ModDirs", &Installed::ModDirs);
  }
};

// "base.toml" in the base folder and "mod.toml" in every mod folder.
bool Whole(const Installed& installed);

// What trimming spares.
struct Keep {
  std::vector<std::string> Servers;  // server ids
  std::vector<std::string> Engines;  // engine codes
};

struct Library {
  files::Path Dir;
  files::Path Files;                   // the file cache; empty: "files" inside Dir
  const clock::Wall* Clock = nullptr;  // none: the system's

  resource::Cache Cache() const;
  files::Path Pins() const { return Dir / "pins"; }
  files::Path Engines() const { return Dir / "engines"; }
  files::Path Bases() const { return Dir / "bases"; }
  files::Path Archives() const { return Dir / "archives"; }
  files::Path Originals() const { return Dir / "originals"; }

  // The install remembered for the server and whether it is whole; an empty record and false
  // when there is none.
  std::pair<Installed, bool> Server(std::string_view id) const;
  // Records the install for the server in servers.json (serialised across processes), then
  // prunes the bases and the cache.
  Result<void> Remember(std::string_view id, const Installed& installed) const;
  // Bytes of the regular files under Dir; a missing Dir uses 0.
  Result<int64_t> Usage() const;
  // Marks the server's install as used now, when it is whole. Failures are ignored.
  void MarkUsed(std::string_view id) const;
  // Removes the least recently used installs, engine builds and loose cache files, sparing what
  // `keep` names, until the usage is within the limit; the usage afterwards.
  Result<int64_t> Trim(int64_t limit, const Keep& keep) const;

  int64_t NowNanos() const;
};

// "vexal" inside the user's cache folder.
Result<Library> Default();

// The staging folder's lock, held for as long as the build lives. Fails with kLockHeld when
// another builder holds it; the folder is made when missing.
Result<files::FileLock> LockStaging(const files::Path& staging);

// Removes everything in the staging folder but the lock file its builder holds.
Result<void> EmptyStaging(const files::Path& staging);

// Removes the staging folder whose lock this builder holds: its contents under the lock, then
// the lock file and the folder once the lock is let go (Windows removes no file that is open).
Result<void> RemoveStaging(const files::Path& staging, files::FileLock& lock);

}  // namespace tarvik::install
