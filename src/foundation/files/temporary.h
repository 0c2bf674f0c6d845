// Files that are written under a fresh name before they count: downloads that must be checked
// before they take their place, and anything that two processes may write beside each other.
// The name comes from a pattern whose "*" stands for a random part; the file is created
// exclusively, so no two writers ever share one. Dropped without Rename or Keep, the file is
// removed.
//
// Also the one way to set a file's or folder's modification time, which some folders use as the
// record of when they were last used.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"

namespace tarvik::files {

class TempFile final : public Writer {
 public:
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile() override;

  // A new file in `folder` (which must exist) named from `pattern`, which holds one "*".
  static Result<TempFile> Create(const files::Path& folder, std::string_view pattern,
                                 Mode mode = kPrivateFileMode);

  Result<void> Write(std::span<const std::byte> bytes) override;
  // Closes the file; later writes fail. The file stays until Rename, Keep or destruction.
  Result<void> Close();
  // Closes the file and renames it over `target`; the temporary name is then gone.
  Result<void> Rename(const Path& target);
  // Closes the file and leaves it under its temporary name for the caller, who now owns it.
  Result<Path> Keep();
  const files::Path& Where() const { return path_; }

 private:
  TempFile(files::Path path, intptr_t handle) : path_(std::move(path)), handle_(handle) {}
  void abandon();
  files::Path path_;
  intptr_t handle_ = -1;
};

// A new folder in `folder` named from `pattern` (one "*"), made exclusively and with the mode
// from the moment it exists, never wider for an instant: a private folder (0700) that nobody
// else could have entered between its making and a later change of mode. The caller removes it.
Result<files::Path> MakeTempFolder(const files::Path& folder, std::string_view pattern,
                                   Mode mode = kPrivateFolderMode);

// Whether a name was made from the pattern (the "*" matching any run of characters).
bool MadeFrom(std::string_view name, std::string_view pattern);

// Sets the modification time of a file or folder (nanoseconds since 1970, UTC).
Result<void> SetModified(const files::Path& path, int64_t unixNanos);

}  // namespace tarvik::files
