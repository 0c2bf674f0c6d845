/*
 * Puts new contents at a path in two stages, so the name never holds a half-written file. A single
 * file is written from memory and renamed at once. Sheets are streamed through a hasher, and their
 * renames wait in a queue until digests come back. Digests and queue entries are matched by
 * position alone, so both must keep the order of the copies.
 */
#include "model/packs/replace.h"

#include <filesystem>
#include <vector>

#include "foundation/files/temporary.h"
#include "foundation/text/encoding.h"

namespace tarvik::packs {
namespace {

Result<files::TempFile> temporaryFor(const files::Path& path, files::Mode mode) {
  // Created in the target's own folder, so the later rename does not have to cross file systems.
  return files::TempFile::Create(path.parent_path(), files::ToUtf8(path.filename()) + ".*.tmp", mode);
}

// Closes the temporary and renames it over the path (files::Rename replaces on every system).
Result<void> putInPlace(files::TempFile& temporary, const files::Path& path) {
  TRY(const files::Path kept, temporary.Keep());
  Result<void> renamed = files::Rename(kept, path);
  if (!renamed.has_value()) {
    // A failed removal is ignored, so the rename's error is the one the caller gets.
    std::error_code ignored;
    std::filesystem::remove(kept, ignored);
  }
  return renamed;
}

}  // namespace

Result<void> replaceFile(const files::Path& path, std::string_view bytes, files::Mode mode) {
  TRY(files::TempFile temporary, temporaryFor(path, mode));
  TRY_VOID(temporary.Write(files::AsBytes(bytes)));
  return putInPlace(temporary, path);
}

SheetCopier::~SheetCopier() { drop(); }

void SheetCopier::drop() {
  for (const Waiting& w : waiting_) {
    std::error_code ignored;
    std::filesystem::remove(w.kept, ignored);
  }
  waiting_.clear();
}

Result<void> SheetCopier::Copy(const files::Path& path, files::Reader& from, std::string want) {
  TRY(files::TempFile temporary, temporaryFor(path, kSheetMode));
  for (;;) {
    const std::span<std::byte> buffer = hasher_.Next();
    TRY(const size_t got, from.Read(buffer));
    if (got == 0) break;
    TRY_VOID(temporary.Write(buffer.first(got)));
    // Only the bytes read are pushed, as a read may fill just part of the buffer.
    hasher_.Push(got);
  }
  TRY(files::Path kept, temporary.Keep());
  // Queued before settle runs, since settle takes one entry from the front for each digest.
  waiting_.push_back({std::move(kept), path, std::move(want)});
  hasher_.End();
  return settle(hasher_.Take());
}

Result<void> SheetCopier::Finish() { return settle(hasher_.Finish()); }

Result<void> SheetCopier::settle(const std::vector<std::string>& digests) {
  for (const std::string& digest : digests) {
    // Once taken out of the queue, this temporary is beyond drop's reach, so both failure branches
    // remove it themselves.
    Waiting w = std::move(waiting_.front());
    waiting_.pop_front();
    if (digest != w.want) {
      std::error_code ignored;
      std::filesystem::remove(w.kept, ignored);
      drop();
      return Fail("{}: su contenido no es el que dice el pack", files::SlashText(w.target.filename()));
    }
    Result<void> renamed = files::Rename(w.kept, w.target);
    if (!renamed.has_value()) {
      std::error_code ignored;
      std::filesystem::remove(w.kept, ignored);
      drop();
      return renamed;
    }
  }
  return {};
}

}  // namespace tarvik::packs
