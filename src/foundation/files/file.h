// Files on disk: one open file for reading, the facts about a path, and the two ways of writing
// a whole file. WriteInPlace opens the path itself (a reader may see it half written; the
// formats that other programs watch or that hold modes need this). WriteReplace writes a
// temporary file beside it and renames it over the path, so that a reader sees the old file or
// the new one, never a part, and a crash loses nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"

namespace tarvik::files {

// Permission bits for created files and folders (applied through the process's umask, as the
// system does; on systems without them, only "not writable" is kept).
struct Mode {
  uint32_t Bits = 0644;
};
inline constexpr Mode kFileMode{0644};
inline constexpr Mode kFolderMode{0755};
inline constexpr Mode kPrivateFileMode{0600};  // secrets, keys, locks
inline constexpr Mode kPrivateFolderMode{0700};

enum class FileType { kFile, kFolder, kLink, kOther };

// Opening for reading takes regular files only, and never waits: a named pipe, a socket, a
// device or a folder fails at once with kNotRegular ("open <name>: a named pipe, not a regular
// file").
inline constexpr ErrorKind kNotRegular{"files: not a regular file"};

struct FileInfo {
  FileType Type = FileType::kOther;
  int64_t Size = 0;
  int64_t ModifiedUnixNanos = 0;
  uint32_t ModeBits = 0;
};

// An open file for reading. Closing happens at destruction; Close reports errors.
class File final : public Reader {
 public:
  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File() override;

  static Result<File> Open(const Path& path);
  // Wraps a handle that the caller opened (a descriptor on POSIX). Takes ownership.
  static File Adopt(intptr_t handle, std::string name);

  Result<size_t> Read(std::span<std::byte> buffer) override;
  Result<FileInfo> Info() const;
  // Reading goes on from `offset` bytes after the start.
  Result<void> Seek(int64_t offset);
  Result<void> Close();
  bool IsOpen() const { return handle_ != -1; }
  const std::string& Name() const { return name_; }

 private:
  friend class FileWriter;  // copies from the handle
  intptr_t handle_ = -1;
  std::string name_;
};

// The rest of an open file, at most `limit` bytes: a file whose size passes the limit fails
// with kTooLarge ("read <name>: more than <limit> bytes") before a byte of it is read, and one
// that grows while it is read fails the same way once it passes.
Result<std::string> ReadWhole(File& file, size_t limit);

// The whole file, at most kFileCap bytes (caps.h). Missing files fail with kNotFound.
Result<std::string> Read(const Path& path);
// As Read, failing with kTooLarge beyond `limit` bytes, before reading when the size says so.
Result<std::string> Read(const Path& path, size_t limit);

Result<void> WriteInPlace(const Path& path, std::string_view bytes, Mode mode = kFileMode);
Result<void> WriteReplace(const Path& path, std::string_view bytes, Mode mode = kFileMode);
// Makes a file that is never rewritten (keys): the bytes go to a temporary beside the path, are
// synced to the disk, and the temporary is linked into place only where nothing is. A reader
// sees the whole file or none, and of two makers at once one wins. False when a file was there
// already (it is left as it was).
Result<bool> WriteNew(const Path& path, std::string_view bytes, Mode mode = kFileMode);

// A file written under a temporary name and renamed over its path by Commit. Dropped without
// Commit, or after a failed write, it leaves the old file and no temporary behind. The temporary
// of a process that was killed on the way stays; the next writer of the path removes it.
//
// A format shared with another program may fix how its temporaries are named: with a prefix,
// the temporary is "<prefix><process>-<counter>" in the path's folder, and the next writer with
// that prefix in that folder removes the ones that dead processes left.
class ReplacingWriter final : public Writer {
 public:
  ReplacingWriter(ReplacingWriter&& other) noexcept;
  ReplacingWriter& operator=(ReplacingWriter&&) = delete;
  ~ReplacingWriter() override;

  static Result<ReplacingWriter> Create(const Path& path, Mode mode = kFileMode);
  static Result<ReplacingWriter> Create(const Path& path, Mode mode, std::string_view temporaryPrefix);
  Result<void> Write(std::span<const std::byte> bytes) override;
  // Flushes to the disk and renames; the file is then in place.
  Result<void> Commit();

 private:
  ReplacingWriter(Path path, Path temporary, intptr_t handle);
  void abandon();
  Path path_;
  Path temporary_;
  intptr_t handle_ = -1;
};

// A file open for writing, for logs and output that grows while a program runs.
class FileWriter final : public Writer {
 public:
  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&& other) noexcept;
  ~FileWriter() override;

  // Creates the file when missing (with the mode) and writes at its end.
  static Result<FileWriter> Append(const Path& path, Mode mode = kFileMode);
  // Creates the file when missing, else empties it.
  static Result<FileWriter> Truncate(const Path& path, Mode mode = kFileMode);
  // Creates the file, failing with kExists when there is one: nothing is ever overwritten.
  static Result<FileWriter> CreateNew(const Path& path, Mode mode = kFileMode);
  Result<void> Write(std::span<const std::byte> bytes) override;
  // Appends at most `limit` bytes of the file from its reading position, copied inside the
  // system where it can: the bytes need not pass through this process, and a file system that
  // shares blocks between files may share them. How many were copied.
  Result<int64_t> CopyFrom(File& source, int64_t limit);
  // Flushes what was written to the disk.
  Result<void> Sync();
  Result<void> Close();

 private:
  FileWriter(intptr_t handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  intptr_t handle_ = -1;
  std::string name_;
};

// Facts about the path itself: a link is reported as a link, not followed.
Result<FileInfo> LinkInfo(const Path& path);
// Facts about what the path leads to, following links.
Result<FileInfo> Info(const Path& path);
bool Exists(const Path& path);
bool IsFolder(const Path& path);

struct Listed {
  std::string Name;  // the last element only
  FileInfo Info;     // of the entry itself: a link is kLink, not followed
};
// A folder's entries with the facts of each, in ascending byte order of their names. The folder
// is opened once and each entry looked at through it: far cheaper than LinkInfo of each full
// path when a caller needs to know about every file of a tree. An entry that cannot be looked
// at fails the listing.
Result<std::vector<Listed>> ListInfo(const Path& folder);

// Creates the folder and any missing parents with the mode; an existing folder is fine.
Result<void> MakeFolders(const Path& path, Mode mode = kFolderMode);
Result<void> SetMode(const Path& path, Mode mode);
// Removes a file or an empty folder; a missing one fails with kNotFound.
Result<void> Remove(const Path& path);
// Removes a file or a folder with everything inside; a missing one is fine.
Result<void> RemoveAll(const Path& path);
// Renames, replacing a file at `to`.
Result<void> Rename(const Path& from, const Path& to);

}  // namespace tarvik::files
