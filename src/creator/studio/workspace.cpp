/*
 * Manages edits to the files under Dir, either placing them there at once or holding them as a
 * draft under State until they are published or discarded. Write, Remove and Revert meet in
 * change, which stores both contents as blobs, then goes through takeIn or wait, and last records
 * the step in the history. Reads see the draft laid over Dir. The public operations take the
 * shared lock, while the lower-case helpers that touch the draft rely on their caller holding it.
 */
#include "creator/studio/workspace.h"

#include "foundation/files/walk.h"

#include <algorithm>

#include "creator/studio/paths.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "foundation/text/times.h"
#include "model/base/listing.h"

namespace tarvik::studio {

namespace {

constexpr std::string_view kPending = "pending";
// The list of drafted deletions lies beside the pending folder, not in it, so removing the folder
// leaves it in place and it has to be cleared separately.
constexpr std::string_view kDeleted = "pending-deleted.json";

// A file as one of the two roots has it; absent when it is not there.
Result<std::optional<std::string>> readIn(const files::Path& root, std::string_view path) {
  // Only "not found" becomes an empty optional. Other failures are passed on, so an unreadable
  // file is never taken for an absent one.
  auto bytes = files::ReadBeneath(root, path, files::kDataCap);
  if (bytes) return std::optional<std::string>(std::move(*bytes));
  if (bytes.error().Is(kNotFound)) return std::optional<std::string>();
  return Fail(std::move(bytes).error());
}

Result<void> removeIfThere(const files::Path& file) {
  auto removed = files::Remove(file);
  if (!removed && !removed.error().Is(kNotFound)) return removed;
  return {};
}

// Joins the problems into one message, such as "a.toml: línea 3: x; y". The line prefix is left
// out when the line is not positive or the message already mentions "línea".
Error problemsError(std::string_view path, const std::vector<Problem>& problems) {
  std::string joined;
  for (const Problem& problem : problems) {
    if (!joined.empty()) joined += "; ";
    if (problem.Line > 0 && problem.Message.find("línea") == std::string::npos) {
      joined += fmt::format("línea {}: ", problem.Line);
    }
    joined += problem.Message;
  }
  return Errorf("{}: {}", path, joined);
}

}  // namespace

std::string Sum(std::string_view bytes) { return text::Hex(crypto::Sha256Of(bytes)); }

// The bytes go to a temporary file first and take the target's place only at Commit, so a failed
// write leaves the old content standing. Missing parent folders are created.
Result<void> WriteAtomic(const files::Path& target, std::string_view bytes) {
  TRY_VOID(files::MakeFolders(target.parent_path()));
  TRY(files::ReplacingWriter writer,
      files::ReplacingWriter::Create(target, files::kFileMode, kTemporaryPrefix));
  TRY_VOID(writer.Write(std::as_bytes(std::span(bytes))));
  return writer.Commit();
}

Result<files::Path> Workspace::baseFile(std::string_view path) const { return files::SafeJoin(Dir, path); }

Result<files::Path> Workspace::pendingFile(std::string_view path) const {
  return files::SafeJoin(State / kPending, path);
}

// Uses the clock in Now when one is set, otherwise the system's, and writes the time with a zero
// offset.
std::string Workspace::now() const {
  const clock::SystemWall system;
  const clock::Wall& wall = Now != nullptr ? *Now : static_cast<const clock::Wall&>(system);
  return text::Rfc3339(text::Time::FromUnixNanos(wall.Now().UnixNanos, 0));
}

// Tells which paths bypass the draft: those that are server-only, and, when Maps is set, those of
// a shared map.
bool Workspace::live(std::string_view path) const {
  if (base::ServerOnly(path)) return true;
  if (!Maps) return false;
  const auto map = MapFile(path);
  return map && map->Shared;
}

// Checks each step of the path under both roots, because a draft and its published file are
// separate trees. For "a/b" it looks at root/a, then root/a/b. The roots themselves are not
// examined.
Result<void> Workspace::plain(std::string_view path) const {
  for (const files::Path& root : {Dir, State / kPending}) {
    files::Path at = root;
    size_t from = 0;
    while (from <= path.size()) {
      const size_t slash = std::min(path.find('/', from), path.size());
      at /= files::FromUtf8(path.substr(from, slash - from));
      from = slash + 1;
      auto info = files::LinkInfo(at);
      if (!info) {
        // Nothing can lie below a missing step, so the rest of the path is skipped; the break
        // leaves only the inner loop, and the second root is still checked.
        if (info.error().Is(kNotFound)) break;
        return Fail(std::move(info).error());
      }
      if (info->Type == files::FileType::kLink) {
        return Fail("{} pasa por un enlace simbólico: Studio no lo sigue", path);
      }
    }
  }
  return {};
}

Result<void> Workspace::editable(std::string_view path) const {
  // With Tools set, a map file skips the general Editable rule, but the check for symbolic links
  // still applies.
  if (Tools && MapFile(path)) return plain(path);
  TRY_VOID(Editable(path));
  return plain(path);
}

// No file means no drafted deletions, which matches setDeleted removing the file when the list is
// empty.
Result<std::vector<std::string>> Workspace::deleted() const {
  auto bytes = files::Read(State / kDeleted, files::kDataCap);
  if (!bytes) {
    if (bytes.error().Is(kNotFound)) return std::vector<std::string>{};
    return Fail(std::move(bytes).error());
  }
  return json::Decode<std::vector<std::string>>(*bytes).transform_error(
      Wrap(std::string("studio: ") + std::string(kDeleted)));
}

Result<void> Workspace::setDeleted(std::vector<std::string> list) const {
  if (list.empty()) return removeIfThere(State / kDeleted);
  // Sorting must come first, since unique drops only neighbouring duplicates.
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  TRY(const std::string bytes, json::Encode(list, json::kCompact));
  return WriteAtomic(State / kDeleted, bytes);
}

// The order decides what the user sees: a drafted deletion hides the file, then a pending copy
// wins over the one in Dir. The flag is true when the answer came from the draft, even if that
// answer is "no file".
Result<Contents> Workspace::read(std::string_view path) const {
  TRY(const std::vector<std::string> gone, deleted());
  if (std::find(gone.begin(), gone.end(), path) != gone.end()) return Contents{std::nullopt, true};
  TRY(auto pending, readIn(State / kPending, path));
  if (pending) return Contents{std::move(pending), true};
  TRY(auto bytes, readIn(Dir, path));
  return Contents{std::move(bytes), false};
}

Result<Contents> Workspace::Read(std::string_view path) const {
  TRY_VOID(editable(path));
  std::scoped_lock hold(*lock_);
  return read(path);
}

// expected is the hash of the content the caller last saw, empty for a file believed not to exist.
// The size and content checks run before the lock is taken; the comparison with the current
// content runs under it, so no other locked operation can slip in before the change.
Result<Written> Workspace::Write(std::string_view who, std::string_view path, std::string_view bytes,
                                 std::string_view expected) const {
  TRY_VOID(editable(path));
  if (bytes.size() > kMaxEditedBytes)
    return Fail("{}: el archivo pasa de {} MB", path, kMaxEditedBytes >> 20);
  if (!Check) return Fail("studio: {}: the workspace has no file checks", path);
  if (const std::vector<Problem> problems = Check(path, bytes); !problems.empty()) {
    return Fail(problemsError(path, problems));
  }
  std::scoped_lock hold(*lock_);
  TRY(const Contents current, read(path));
  const bool exists = current.Bytes.has_value();
  // An existing file needs a matching hash, so an empty expected never overwrites one; a missing
  // file needs an empty expected, so a file deleted meanwhile is not silently recreated.
  const bool fresh = exists ? !expected.empty() && Sum(*current.Bytes) == expected : expected.empty();
  if (!fresh) return Fail("el archivo cambió desde que lo abriste: volvé a abrirlo");
  // Identical bytes succeed without touching a file or adding a history record.
  if (exists && *current.Bytes == bytes) return Written{std::string(expected), false, false, 0};
  return change(who, path, current.Bytes, std::string(bytes), exists ? "edit" : "create");
}

Result<Written> Workspace::Remove(std::string_view who, std::string_view path,
                                  std::string_view expected) const {
  TRY_VOID(editable(path));
  std::scoped_lock hold(*lock_);
  TRY(const Contents current, read(path));
  if (!current.Bytes) return Fail(kNotFound, "{}: no existe", path);
  // A deletion must name the hash it means to delete; an empty one is refused as stale too.
  if (expected.empty() || Sum(*current.Bytes) != expected)
    return Fail("el archivo cambió desde que lo abriste: volvé a abrirlo");
  return change(who, path, current.Bytes, std::nullopt, "delete");
}

Result<Written> Workspace::change(std::string_view who, std::string_view path,
                                  const std::optional<std::string>& before,
                                  const std::optional<std::string>& after, std::string_view action,
                                  int64_t reverts) const {
  // Both blobs are stored before a file is touched. If the history cannot be kept, the change does
  // not happen, and a recorded change has its old content on disk for Revert.
  TRY(const std::string beforeBlob, keep(before));
  TRY(const std::string afterBlob, keep(after));
  Written written;
  // Direct sends ordinary files straight into Dir as well, but only live ones count as applied,
  // since takeIn calls Apply for no others.
  if (live(path) || Direct) {
    TRY_VOID(takeIn(path, before, after));
    written.Applied = Apply && live(path);
  } else {
    TRY_VOID(wait(path, after));
    written.Pending = true;
  }
  Change record;
  record.Time = now();
  record.Who = std::string(who);
  record.Path = std::string(path);
  record.Action = std::string(action);
  record.Before = beforeBlob;
  record.After = afterBlob;
  record.Pending = written.Pending;
  record.Reverts = reverts;
  // A failed record leaves the file changed: the caller hears of it.
  TRY(written.ID, Remember(State, std::move(record)));
  written.Hash = afterBlob;
  return written;
}

Result<std::string> Workspace::keep(const std::optional<std::string>& bytes) const {
  // An empty hash stands for "no file"; Revert relies on this to turn the undoing of a creation
  // into a deletion.
  if (!bytes) return std::string();
  std::string hash = Sum(*bytes);
  // Blobs are named by their content and spread over folders by the first two hex digits, so a
  // hash starting "ab" goes to blobs/ab/. Equal contents share one blob, and an existing one is
  // not written again.
  const files::Path blob = State / "blobs" / hash.substr(0, 2) / hash;
  if (auto there = files::LinkInfo(blob); there) return hash;
  if (auto written = WriteAtomic(blob, *bytes); !written) {
    return Fail(written.error().Wrap("studio: no se pudo guardar el historial"));
  }
  return hash;
}

Result<void> Workspace::takeIn(std::string_view path, const std::optional<std::string>& before,
                               const std::optional<std::string>& after) const {
  if (!Apply || !live(path)) return place(path, after);
  // Kept for undoing the change should the world refuse it.
  const auto listing = files::Read(Dir / base::kListingFile, files::kDataCap);
  // The file has to be in place before Apply runs. On refusal the old content goes back, and the
  // error says whether that worked.
  TRY_VOID(place(path, after));
  auto applied = Apply();
  if (applied) return {};
  auto undone = place(path, before);
  // Undoing through place alone could alter the listing: a refused deletion has dropped the entry,
  // and putting the file back would create it anew with Hand set. Writing the saved bytes restores
  // the old flag.
  if (undone && listing) undone = WriteAtomic(Dir / base::kListingFile, *listing);
  if (!undone) {
    return Fail(Error::Caused(fmt::format("el mundo rechazó el cambio ({}) y no se pudo deshacer: {}",
                                          applied.error().Text(), undone.error().Text()),
                              {applied.error(), undone.error()}));
  }
  return Fail(applied.error().Wrap("el mundo rechazó el cambio, que se deshizo"));
}

// Writes or removes the file in Dir and then brings the listing in line with it. Absent bytes mean
// removal, and removing a file that is already gone succeeds.
Result<void> Workspace::place(std::string_view path, const std::optional<std::string>& bytes) const {
  TRY(const files::Path file, baseFile(path));
  if (bytes) {
    TRY_VOID(WriteAtomic(file, *bytes));
  } else {
    TRY_VOID(removeIfThere(file));
  }
  // base.toml is kept out of the listing, and a folder without a listing does not get one.
  if (path == "base.toml") return {};
  auto listing = base::ReadFiles(Dir / base::kListingFile);
  if (!listing) {
    if (listing.error().Is(kNotFound)) return {};
    return Fail(std::move(listing).error());
  }
  const std::string key(path);
  if (bytes) {
    const auto old = listing->find(key);
    // A path new to the listing is marked as made by hand; a listed one keeps its mark. This must
    // be read before the assignment below overwrites the entry.
    const bool hand = old == listing->end() || old->second.Hand;
    (*listing)[key] = base::Entry{Sum(*bytes), static_cast<int64_t>(bytes->size()), hand};
  } else {
    listing->erase(key);
  }
  // The same bytes as the base package writes, but never torn: a reader (or a crash) sees the
  // old listing or the new one.
  TRY(const std::string encoded, base::Encode(*listing));
  return WriteAtomic(Dir / base::kListingFile, encoded);
}

// Keeps the draft minimal. Writing back exactly what Dir holds drops the pending copy, and
// deleting a file that exists only in the draft leaves no trace, as there is nothing in Dir to
// delete later.
Result<void> Workspace::wait(std::string_view path, const std::optional<std::string>& after) const {
  TRY(std::vector<std::string> list, deleted());
  // A later edit cancels an earlier drafted deletion; left in the list, the path would still read
  // as deleted.
  std::erase(list, std::string(path));
  TRY(const auto base, readIn(Dir, path));
  TRY(const files::Path pending, pendingFile(path));
  if (after) {
    if (base && *base == *after) {
      TRY_VOID(removeIfThere(pending));
    } else {
      TRY_VOID(WriteAtomic(pending, *after));
    }
  } else {
    TRY_VOID(removeIfThere(pending));
    if (base) list.emplace_back(path);
  }
  return setDeleted(std::move(list));
}

// Gathers the listed deletions and the files found under pending, sorted by path. A pending file
// counts as "edit" when Dir has the path and as "create" otherwise.
Result<std::vector<DraftFile>> Workspace::drafted() const {
  std::vector<DraftFile> out;
  TRY(const std::vector<std::string> gone, deleted());
  for (const std::string& path : gone) out.push_back({path, "delete"});
  const files::Path root = State / kPending;
  if (auto there = files::LinkInfo(root); !there) {
    if (!there.error().Is(kNotFound)) return Fail(std::move(there).error());
  } else {
    TRY_VOID(files::Walk(root, [&](const files::WalkEntry& e) -> Result<files::WalkStep> {
      if (e.Type != files::FileType::kFile) return files::WalkStep::kContinue;
      TRY(const auto base, readIn(Dir, e.Relative));
      out.push_back({e.Relative, base ? "edit" : "create"});
      return files::WalkStep::kContinue;
    }));
  }
  std::sort(out.begin(), out.end(), [](const DraftFile& a, const DraftFile& b) { return a.Path < b.Path; });
  return out;
}

Result<std::vector<DraftFile>> Workspace::Drafted() const {
  std::scoped_lock hold(*lock_);
  return drafted();
}

// The draft is cleared only after the last file is placed. A failure halfway leaves it whole, and
// publishing again repeats the finished steps with the same result.
Result<int64_t> Workspace::Publish() const {
  std::scoped_lock hold(*lock_);
  TRY(const std::vector<DraftFile> files, drafted());
  for (const DraftFile& file : files) {
    TRY(auto bytes, file.Action == "delete" ? Result<std::optional<std::string>>(std::nullopt)
                                            : readIn(State / kPending, file.Path));
    TRY_VOID(place(file.Path, bytes));
  }
  TRY_VOID(files::RemoveAll(State / kPending));
  TRY_VOID(setDeleted({}));
  return static_cast<int64_t>(files.size());
}

Result<void> Workspace::Discard() const {
  std::scoped_lock hold(*lock_);
  TRY_VOID(files::RemoveAll(State / kPending));
  return setDeleted({});
}

// Puts back the content from before the change, whatever the file holds now, so later edits to it
// are replaced too. They stay recoverable, because change stores the current bytes first. The step
// joins the history as a "revert" carrying the undone id, and such a step cannot itself be undone.
Result<Written> Workspace::Revert(std::string_view who, int64_t id) const {
  std::scoped_lock hold(*lock_);
  TRY(const std::vector<Change> history, Changes(State));
  const auto found =
      std::find_if(history.begin(), history.end(), [id](const Change& c) { return c.ID == id; });
  if (found == history.end()) return Fail("no hay un cambio {}", id);
  if (found->Action == "revert") return Fail("el cambio {} ya deshace otro: no se deshace", id);
  std::optional<std::string> before;
  if (!found->Before.empty()) {
    TRY(auto blob, readIn(State / "blobs" / found->Before.substr(0, 2), found->Before));
    // A missing blob must stop here: an empty before would otherwise turn the revert into a
    // deletion.
    if (!blob) return Fail("studio: falta el contenido de antes del cambio {}", id);
    before = std::move(*blob);
  }
  TRY(const Contents current, read(found->Path));
  return change(who, found->Path, current.Bytes, before, "revert", id);
}

}  // namespace tarvik::studio
