// The editor's workspace over one game's base folder: which files may be edited, reading them
// as the editor sees them, and writing them under an optimistic check (the caller names the
// SHA-256 of the text it started from). A change goes straight into the base, or is held as a
// draft under the state folder; either way its old and new contents are kept as blobs and the
// change is appended to the history. The outside server's editor reads and writes the same
// state folder, so its formats are fixed to the byte:
//
//   blobs/<h[0:2]>/<h>     every content ever written or replaced, by its SHA-256
//   pending/<path>         the draft's copy of a base file
//   pending-deleted.json   paths deleted in the draft: a compact, sorted JSON array
//   history.jsonl          one compact Change a line, only ever appended to
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"

namespace tarvik::studio {

// What a file check found wrong; line 0 when no line is known.
struct Problem {
  int64_t Line = 0;
  std::string Message;
  bool operator==(const Problem&) const = default;
  static constexpr auto Fields(auto& f) { return f("line", &Problem::Line), f("message", &Problem::Message); }
};

// The checks run on a file's new bytes before it is written (see check.h for the game's own).
using Checker = std::function<std::vector<Problem>(std::string_view path, std::string_view bytes)>;

// One line of history.jsonl.
struct Change {
  int64_t ID = 0;
  std::string Time;  // UTC, RFC 3339, trimmed fraction, "Z"
  std::string Who;
  std::string Path;
  std::string Action;  // "create", "edit" or "delete"
  std::string Before;  // blob of the old content; empty when the file did not exist
  std::string After;   // blob of the new content; empty when the change removes the file
  bool Pending = false;
  int64_t Reverts = 0;  // written by the server's editor only
  static constexpr auto Fields(auto& f) {
    return f("id", &Change::ID), f("time", &Change::Time), f("who", &Change::Who), f("path", &Change::Path),
           f("action", &Change::Action), f("before", &Change::Before, fields::kOmitZero),
           f("after", &Change::After, fields::kOmitZero), f("pending", &Change::Pending, fields::kOmitZero),
           f("reverts", &Change::Reverts, fields::kOmitZero);
  }
};

// A file as the editor sees it. Absent bytes (not empty ones) tell a file that is missing, or,
// with Pending, deleted in the draft.
struct Contents {
  std::optional<std::string> Bytes;
  bool Pending = false;  // the bytes, or their absence, come from the draft
};

struct Written {
  std::string Hash;  // of the new bytes
  bool Applied = false;
  bool Pending = false;
  int64_t ID = 0;  // the history line; 0 when nothing changed
};

inline constexpr size_t kMaxEditedBytes = size_t{4} << 20;
inline constexpr std::string_view kTemporaryPrefix = ".studio-";

// One file of the draft, as publishing would take it into the base.
struct DraftFile {
  std::string Path;
  std::string Action;  // "create", "edit" or "delete"
};

// A plain record filled in by its user. Paths given to it are base-relative with "/".
struct Workspace {
  files::Path Dir;                      // the base folder
  files::Path State;                    // the editor's state folder
  std::function<Result<void>()> Apply;  // makes the running world take up the base's files
  bool Direct = false;                  // every change straight into the base; no drafts
  const clock::Wall* Now = nullptr;     // the system clock when absent
  bool Maps = false;                    // map grids count as live
  bool Tools = false;                   // the map tools write map files too, which no hand edits
  Checker Check;                        // required: a workspace never writes unchecked bytes

  // The file as the editor sees it, from the draft when it has the file.
  Result<Contents> Read(std::string_view path) const;
  Result<Written> Write(std::string_view who, std::string_view path, std::string_view bytes,
                        std::string_view expected) const;
  // Deletes the file (in the draft, or from the base in direct mode) when its bytes still hash to
  // `expected`; history records it with action "delete".
  Result<Written> Remove(std::string_view who, std::string_view path, std::string_view expected) const;

  // The draft's files, by path.
  Result<std::vector<DraftFile>> Drafted() const;
  // Takes every draft file into the base (its listing with it) and empties the draft; how many.
  Result<int64_t> Publish() const;
  // Throws the draft away.
  Result<void> Discard() const;
  // Puts a change's path back to what it held before it; history records it with action
  // "revert", naming the change it undoes. A change that is itself a revert is not undone again.
  Result<Written> Revert(std::string_view who, int64_t id) const;

 private:
  Result<Contents> read(std::string_view path) const;
  Result<void> plain(std::string_view path) const;
  Result<void> editable(std::string_view path) const;
  Result<Written> change(std::string_view who, std::string_view path,
                         const std::optional<std::string>& before, const std::optional<std::string>& after,
                         std::string_view action, int64_t reverts = 0) const;
  Result<std::vector<DraftFile>> drafted() const;
  Result<std::string> keep(const std::optional<std::string>& bytes) const;
  Result<void> takeIn(std::string_view path, const std::optional<std::string>& before,
                      const std::optional<std::string>& after) const;
  Result<void> place(std::string_view path, const std::optional<std::string>& bytes) const;
  Result<void> wait(std::string_view path, const std::optional<std::string>& after) const;
  Result<std::vector<std::string>> deleted() const;
  Result<void> setDeleted(std::vector<std::string> list) const;
  bool live(std::string_view path) const;
  std::string now() const;
  Result<files::Path> baseFile(std::string_view path) const;
  Result<files::Path> pendingFile(std::string_view path) const;

  std::shared_ptr<std::mutex> lock_ = std::make_shared<std::mutex>();
};

// The lower-case hexadecimal SHA-256 of the bytes.
std::string Sum(std::string_view bytes);

// Writes through a temporary named ".studio-..." in the target's folder (made with its parents),
// flushed to the disk, given mode 0644 and renamed over the target; the folder is synced.
Result<void> WriteAtomic(const files::Path& target, std::string_view bytes);

// The history's records that decode, in file order; a missing file is an empty history.
Result<std::vector<Change>> Changes(const files::Path& state);
// The id of the history's last readable record, 0 for none: read from the end, so a long
// history costs no more than its last lines.
Result<int64_t> LastID(const files::Path& state);
// Appends the change with the next id and the time, on a line of its own (after a line feed
// when the file ends in a torn line), in one write. Returns the id.
Result<int64_t> Remember(const files::Path& state, Change change);

}  // namespace tarvik::studio
