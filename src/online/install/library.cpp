/*
 * Keeps the record of which install each server uses and deletes content that is no longer needed.
 * Remember rewrites the record under a lock and then prunes old, unused install folders; if any
 * went, cached files that no remaining install holds are pruned too. Trim works towards a byte
 * limit instead, oldest first, and counts how many installs hold each cached file so that the file
 * goes with its last holder. Both work from the same listing of the bases folder and take a
 * folder's modification time as its last use, which MarkUsed renews. Staging folders are removed
 * only by whoever holds their lock.
 */
#include "online/install/library.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/files/walk.h"
#include "foundation/json/json.h"
#include "model/base/listing.h"
#include "platform/os/folders.h"

namespace tarvik::install {

namespace {

using Servers = std::map<std::string, Installed>;
using HashSet = std::set<resource::Hash>;

// A file of its own, so the lock does not hang on servers.json, which is written anew each time.
inline constexpr std::string_view kServersLock = "servers.lock";

// A file that is missing, unreadable or not decodable gives an empty map, which callers cannot
// tell from a library that serves no one yet.
Servers readServers(const Library& lib) {
  const auto text = files::Read(lib.Dir / files::FromUtf8(kServersFile));
  if (!text) return {};
  return json::Decode<Servers>(*text).value_or(Servers{});
}

// Works on the text of the paths alone and never touches the disk. With the root /lib/bases, the
// path /lib/bases/ann/demo@1 gives ann/demo@1, the same form as Entry's rel.
std::string relativeName(const files::Path& path, const files::Path& root) {
  return files::SlashText(path.lexically_normal().lexically_relative(root.lexically_normal()));
}

// The install roots that remembered servers use, relative to "bases".
std::set<std::string> rootsInUse(const Library& lib, const Servers& servers) {
  std::set<std::string> out;
  for (const auto& [id, installed] : servers) {
    // BaseDir is the base folder inside the install, so its parent is the install root. An install
    // placed outside the library gives a name such as ../../play, which matches no entry.
    out.insert(relativeName(files::FromUtf8(installed.BaseDir).parent_path(), lib.Bases()));
  }
  return out;
}

// One entry of "bases" as pruning and trimming see it: an install folder, a staging folder, or
// something else; an owner's folder is looked through, its children counting one by one.
struct Entry {
  files::Path path;
  std::string rel;    // below "bases"
  files::Path owner;  // the owner's folder it lies in, or empty
  bool folder = false;
  // Goes by the suffix of the name alone, so a plain file can have it set too.
  bool staging = false;
};

// Sorted because a directory is read in no fixed order. When reading fails, the names found so far
// are returned, and only a caller that passes failed learns of it.
std::vector<std::string> sortedNames(const files::Path& folder, bool* failed = nullptr) {
  std::vector<std::string> out;
  std::error_code code;
  for (std::filesystem::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    out.push_back(files::ToUtf8(it->path().filename()));
  }
  if (failed) *failed = bool(code);
  std::ranges::sort(out);
  return out;
}

bool isFolder(const files::Path& path) {
  const auto info = files::LinkInfo(path);
  return info && info->Type == files::FileType::kFolder;
}

// Returns nothing when the bases folder itself cannot be listed, which also covers a missing one.
// An empty list means that the folder was read and holds nothing.
std::optional<std::vector<Entry>> entriesOf(const Library& lib) {
  bool failed = false;
  const std::vector<std::string> top = sortedNames(lib.Bases(), &failed);
  if (failed) return std::nullopt;
  std::vector<Entry> out;
  const auto add = [&](const files::Path& path, std::string rel, const files::Path& owner) {
    out.push_back({.path = path,
                   .rel = std::move(rel),
                   .owner = owner,
                   .folder = isFolder(path),
                   .staging = files::ToUtf8(path.filename()).ends_with(kStagingSuffix)});
  };
  for (const std::string& name : top) {
    const files::Path path = lib.Bases() / files::FromUtf8(name);
    // An install's name holds an @, and so does its staging folder's. A folder without one is an
    // owner's: ann is opened and its child is entered as ann/demo@1. A plain file is entered as it
    // stands.
    if (name.find('@') != std::string::npos || !isFolder(path)) {
      add(path, name, {});
      continue;
    }
    for (const std::string& child : sortedNames(path))
      add(path / files::FromUtf8(child), name + "/" + child, path);
  }
  return out;
}

// A staging folder whose builder is gone is removed; one whose lock is held is live.
bool removeIfAbandoned(const Entry& entry) {
  auto lock = files::FileLock::TryAcquire(entry.path / files::FromUtf8(kStagingLock));
  // The answer is whether the entry is out of the way. If the lock fails for another reason than
  // being held, that is true only when the folder has vanished meanwhile, for example because
  // another process removed it.
  if (!lock) return !lock.error().Is(files::kLockHeld) && !files::Exists(entry.path);
  (void)RemoveStaging(entry.path, *lock);
  return true;
}

// Entries that lie directly in bases have an empty owner, and nothing is done for them.
void removeEmptyOwner(const files::Path& owner) {
  if (!owner.empty() && sortedNames(owner).empty()) (void)files::Remove(owner);
}

// A time that cannot be read becomes 0, so such a folder ranks as the oldest.
int64_t modified(const files::Path& path) {
  const auto info = files::LinkInfo(path);
  return info ? info->ModifiedUnixNanos : 0;
}

// Only a missing path is an error. Trouble during the walk is ignored, and the sum then covers
// what was visited up to that point.
Result<int64_t> sizeOf(const files::Path& path) {
  int64_t total = 0;
  if (!files::LinkInfo(path)) return Fail(kNotFound, "{} is gone", files::ToUtf8(path));
  (void)(files::Walk(path, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
    if (entry.Type == files::FileType::kFile) total += entry.Info.Size;
    return files::WalkStep::kContinue;
  }));
  return total;
}

// False means that the text is no valid cache name; callers then treat the whole install as
// unreadable.
bool addHash(HashSet& set, std::string_view hex) {
  const auto hash = resource::CachedName(hex);
  if (!hash) return false;
  set.insert(*hash);
  return true;
}

// The content hashes that an install folder holds in the file cache; none when any part of it
// cannot be read.
std::optional<HashSet> uses(const files::Path& folder) {
  HashSet out;
  // The base's hashes are taken from its listing, while each mod's files are scanned further down.
  const auto listing = base::ReadFiles(folder / "base" / base::kListingFile);
  if (!listing) return std::nullopt;
  for (const auto& [path, entry] : *listing) {
    if (!addHash(out, entry.SHA256)) return std::nullopt;
  }
  const files::Path mods = folder / "mods";
  if (!files::Exists(mods)) return out;
  bool ok = true;
  (void)files::Walk(mods, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
    // Walks down until a folder holds mod.toml, so mods that lie more than one level below are
    // found as well.
    if (entry.Type != files::FileType::kFolder || !files::Exists(entry.Full / "mod.toml")) {
      return files::WalkStep::kContinue;
    }
    const auto scanned = base::Scan(entry.Full);
    if (!scanned) {
      ok = false;
      // This error only ends the walk and its text is seen by no one; ok carries the outcome.
      return Fail("stop");
    }
    // Once one hash is refused, the condition stops short and nothing more is added.
    for (const auto& [path, file] : *scanned) ok = ok && addHash(out, file.SHA256);
    // The scan has already covered everything below this folder.
    return files::WalkStep::kSkipFolder;
  });
  if (!ok) return std::nullopt;
  return out;
}

// Deletes nothing unless every entry can be accounted for. A stray file, a staging folder still in
// use or an unreadable install each ends the pruning, because contents they need could not be told
// from loose ones.
void pruneCache(const Library& lib) {
  const auto entries = entriesOf(lib);
  if (!entries) return;
  HashSet keep;
  for (const Entry& entry : *entries) {
    if (!entry.folder) return;
    if (entry.staging) {
      if (!removeIfAbandoned(entry)) return;
      continue;
    }
    const auto used = uses(entry.path);
    if (!used) return;
    keep.insert(used->begin(), used->end());
  }
  // Besides the set to keep, Prune gets a cutoff of kPruneAge before now, one hour.
  lib.Cache().Prune([&](const resource::Hash& hash) { return keep.contains(hash); },
                    lib.NowNanos() - kPruneAge);
}

// An install goes only when no server uses it and its time is at least an hour back: at 59 minutes
// it stays, at 60 it goes. The age leaves room for an install that is finished but not yet
// remembered.
void pruneBases(const Library& lib, const Servers& servers) {
  const std::set<std::string> inUse = rootsInUse(lib, servers);
  const auto entries = entriesOf(lib);
  if (!entries) return;
  bool removed = false;
  for (const Entry& entry : *entries) {
    if (!entry.folder) continue;
    if (entry.staging) {
      // The call stands before removed in the condition. The other way round, it would be skipped
      // after the first removal.
      removed = removeIfAbandoned(entry) || removed;
    } else if (!inUse.contains(entry.rel) && modified(entry.path) <= lib.NowNanos() - kPruneAge) {
      removed = files::RemoveAll(entry.path).has_value() || removed;
    }
    // Checked after each entry, since this one may have been the owner's last.
    removeEmptyOwner(entry.owner);
  }
  // Pruning the cache reads every listing and scans every mod, so it is done only after a folder
  // went.
  if (removed) pruneCache(lib);
}

}  // namespace

// An empty BaseDir, as in a default record, is never whole. An install without mods needs only its
// base.
bool Whole(const Installed& installed) {
  if (installed.BaseDir.empty() || !files::Exists(files::FromUtf8(installed.BaseDir) / "base.toml"))
    return false;
  return std::ranges::all_of(installed.ModDirs, [](const std::string& dir) {
    return files::Exists(files::FromUtf8(dir) / "mod.toml");
  });
}

resource::Cache Library::Cache() const { return resource::Cache{Files.empty() ? Dir / "files" : Files}; }

int64_t Library::NowNanos() const {
  if (Clock) return Clock->Now().UnixNanos;
  return clock::SystemWall().Now().UnixNanos;
}

std::pair<Installed, bool> Library::Server(std::string_view id) const {
  const Servers servers = readServers(*this);
  const auto found = servers.find(std::string(id));
  if (found == servers.end()) return {Installed{}, false};
  // A record whose folders are damaged or gone is still returned, with false beside it.
  return {found->second, Whole(found->second)};
}

Result<void> Library::Remember(std::string_view id, const Installed& installed) const {
  TRY_VOID(files::MakeFolders(Dir));
  // Declared outside the locked block, because pruning needs the map after the lock is released.
  Servers servers;
  {
    // The launcher and a game process may both remember at once.
    TRY(files::FileLock lock, files::FileLock::Acquire(Dir / files::FromUtf8(kServersLock)));
    // Must be read after the lock is taken. If two processes read first, each would write back the
    // old map with only its own entry, and the later write would drop the other's.
    servers = readServers(*this);
    servers[std::string(id)] = installed;
    TRY(const std::string text, json::Encode(servers, {.Indent = 1, .FinalNewline = true}));
    TRY_VOID(files::WriteReplace(Dir / files::FromUtf8(kServersFile), text));
  }
  // The install just recorded is in this map, so pruning spares it however old its folder is.
  pruneBases(*this, servers);
  return {};
}

Result<int64_t> Library::Usage() const {
  if (const auto info = files::LinkInfo(Dir); !info) {
    if (info.error().Is(kNotFound)) return int64_t(0);
    return Unexpected(info.error());
  }
  // What cannot be read counts nothing.
  return sizeOf(Dir).value_or(0);
}

void Library::MarkUsed(std::string_view id) const {
  const auto [installed, whole] = Server(id);
  // The time goes on the install root, the parent of BaseDir, because pruning and trimming look at
  // that folder.
  if (!whole) return;
  (void)files::SetModified(files::FromUtf8(installed.BaseDir).parent_path(), NowNanos());
}

namespace {

struct Candidate {
  files::Path path;
  int64_t used = 0;
  int64_t size = 0;
  // The cached contents this candidate holds: all of an install's, the file's own for a cache
  // file, none for an engine build.
  std::vector<resource::Hash> hashes;
  bool file = false;
  files::Path owner;
};

struct Candidates {
  std::vector<Candidate> list;
  // How many installs hold each hash. Kept installs count too, so the files they use never come
  // down to zero.
  std::map<resource::Hash, int64_t> counts;
};

Candidates keepables(const Library& lib, const Keep& keep) {
  Candidates out;
  // Turns false as soon as one entry cannot be accounted for, and never turns back.
  bool counting = true;
  const Servers servers = readServers(lib);
  Servers kept;
  for (const std::string& id : keep.Servers) {
    if (const auto found = servers.find(id); found != servers.end()) kept.insert(*found);
  }
  const std::set<std::string> keptRoots = rootsInUse(lib, kept);
  if (const auto entries = entriesOf(lib)) {
    for (const Entry& entry : *entries) {
      if (entry.staging && removeIfAbandoned(entry)) continue;
      if (!entry.folder || entry.staging) {
        counting = false;
        continue;
      }
      const auto used = uses(entry.path);
      if (!used) counting = false;
      if (counting && used) {
        // Counted before the kept installs are skipped below; otherwise their cached files would
        // look unused.
        for (const auto& hash : *used) ++out.counts[hash];
      }
      if (keptRoots.contains(entry.rel)) continue;
      const auto size = sizeOf(entry.path);
      if (!size) continue;
      Candidate candidate{
          .path = entry.path, .used = modified(entry.path), .size = *size, .owner = entry.owner};
      if (used) candidate.hashes.assign(used->begin(), used->end());
      out.list.push_back(std::move(candidate));
    }
  }
  for (const std::string& name : sortedNames(lib.Engines())) {
    const files::Path path = lib.Engines() / files::FromUtf8(name);
    if (!isFolder(path) || std::ranges::find(keep.Engines, name) != keep.Engines.end()) continue;
    const auto size = sizeOf(path);
    if (size) out.list.push_back({.path = path, .used = modified(path), .size = *size});
  }
  if (counting) {
    const int64_t cutoff = lib.NowNanos() - kPruneAge;
    (void)files::Walk(lib.Cache().Dir, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
      if (entry.Type != files::FileType::kFile) return files::WalkStep::kContinue;
      const auto hash = resource::CachedName(files::ToUtf8(entry.Full.filename()));
      // Offers a cache file by itself only if no install holds it and it is more than an hour old.
      if (hash && !out.counts.contains(*hash) && entry.Info.ModifiedUnixNanos < cutoff) {
        out.list.push_back({.path = entry.Full,
                            .used = entry.Info.ModifiedUnixNanos,
                            .size = entry.Info.Size,
                            .hashes = {*hash},
                            .file = true});
      }
      return files::WalkStep::kContinue;
    });
  } else {
    // With incomplete counts no cached file can be shown to be unused, so Trim is left with whole
    // folders only.
    out.counts.clear();
    for (Candidate& candidate : out.list) candidate.hashes.clear();
  }
  // Least recently used first. Candidates with the same time stay in the order gathered: installs,
  // engine builds, cache files.
  std::ranges::stable_sort(out.list, {}, &Candidate::used);
  return out;
}

}  // namespace

Result<int64_t> Library::Trim(int64_t limit, const Keep& keep) const {
  TRY(const int64_t usage, Usage());
  if (usage <= limit) return usage;
  Candidates candidates = keepables(*this, keep);
  const resource::Cache cache = Cache();
  // An estimate lowered with each removal, so the library is measured again only at the end. With
  // a limit of 100 and a usage of 250, removing an install of 80 gives 170, and 80 of cached files
  // that it alone held gives 90, which ends the loop.
  int64_t running = usage;
  for (const Candidate& candidate : candidates.list) {
    if (running <= limit) break;
    if (candidate.file) {
      if (candidates.counts[candidate.hashes.front()] >= 1) continue;
      if (!files::Remove(candidate.path)) continue;
      running -= candidate.size;
      continue;
    }
    // A folder that cannot be removed is passed over, and its hashes keep their counts.
    if (!files::RemoveAll(candidate.path)) continue;
    running -= candidate.size;
    removeEmptyOwner(candidate.owner);
    for (const resource::Hash& hash : candidate.hashes) {
      // Of two installs sharing a file, the first removal takes the count from 2 to 1 and the file
      // stays; the second takes it to 0 and the file goes.
      if (--candidates.counts[hash] != 0) continue;
      const files::Path path = cache.Path(hash);
      if (const auto info = files::LinkInfo(path); info && files::Remove(path)) running -= info->Size;
    }
  }
  // Measured anew, and it may still exceed the limit when what is left is kept or could not be
  // removed.
  return Usage();
}

Result<Library> Default() {
  TRY(const std::string folder, os::CacheFolder());
  return Library{.Dir = files::FromUtf8(folder) / "vexal"};
}

Result<files::FileLock> LockStaging(const files::Path& staging) {
  // The lock file lies inside the staging folder, so the folder has to exist first.
  TRY_VOID(files::MakeFolders(staging));
  return files::FileLock::TryAcquire(staging / files::FromUtf8(kStagingLock));
}

Result<void> EmptyStaging(const files::Path& staging) {
  std::error_code code;
  for (std::filesystem::directory_iterator it(staging, code), end; !code && it != end; it.increment(code)) {
    // The lock file is left out because the builder still holds it.
    if (it->path().filename() != files::FromUtf8(kStagingLock)) TRY_VOID(files::RemoveAll(it->path()));
  }
  if (code) return Fail("install: reading {}: {}", files::ToUtf8(staging), code.message());
  return {};
}

Result<void> RemoveStaging(const files::Path& staging, files::FileLock& lock) {
  // The outcome is kept and not returned at once, so the lock is released and the folder's removal
  // is tried even after a failure here. The first error is the one reported.
  auto emptied = EmptyStaging(staging);
  lock.Release();
  auto removed = files::RemoveAll(staging);
  if (!emptied) return emptied;
  return removed;
}

}  // namespace tarvik::install
