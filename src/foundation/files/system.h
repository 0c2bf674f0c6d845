// The few calls that differ between operating systems, behind plain functions: posix/ and
// windows/ each implement them. Used only inside this package.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"

namespace tarvik::files::sys {

using Handle = intptr_t;
inline constexpr Handle kNoHandle = -1;

enum class Create { kTruncate, kExclusive, kAppend };
enum class Beneath { kRead, kFolder, kInfo };

// "<op> <name>: <reason>" with the kind that the reason has (kNotFound, kExists, kPermission).
Error SystemError(std::error_code code, std::string_view op, std::string_view name);
Error LastError(std::string_view op, std::string_view name);

Result<Handle> OpenRead(const Path& path);
// Makes one folder, failing with kExists when the name is taken, with the mode from the start.
Result<void> MakeFolder(const Path& path, Mode mode);
Result<Handle> OpenWrite(const Path& path, Mode mode, Create create);
Result<size_t> Read(Handle handle, std::span<std::byte> buffer, std::string_view name);
Result<void> WriteAll(Handle handle, std::span<const std::byte> bytes, std::string_view name);
Result<void> Sync(Handle handle, std::string_view name);
Result<void> Close(Handle handle, std::string_view name);
Result<FileInfo> Info(Handle handle, std::string_view name);
// The facts of a path with one look: of what it leads to when `follow`, else of the path itself.
Result<FileInfo> PathInfo(const Path& path, bool follow);
// Copies up to `most` bytes from the reading position of `from` to the writing position of `to`
// inside the system, the bytes never passing through this process; the count copied, 0 at the
// end of `from`. None where the system has no such copy for these two files: the caller then
// copies through a buffer of its own.
Result<std::optional<size_t>> CopyRange(Handle from, Handle to, size_t most, std::string_view name);
// Moves the read position to `offset` bytes from the start.
Result<void> Seek(Handle handle, int64_t offset, std::string_view name);
// Sets the modification time of a file or folder (nanoseconds since 1970).
Result<void> SetModified(const Path& path, int64_t unixNanos);
// Makes a rename inside the folder survive a crash; best effort where the system has no way.
void SyncFolder(const Path& folder);

// Opens a "/"-separated, already checked name beneath the root, resolving every element inside
// it: a link that leads outside fails with kOutside.
Result<Handle> OpenBeneath(const Path& root, std::string_view name, Beneath purpose);
// The entries of an open folder, in no order; the handle is consumed.
Result<std::vector<FolderEntry>> ListFolder(Handle folder, std::string_view name);
Result<Handle> OpenFolder(const Path& path);
// As ListFolder, with the facts of each entry itself (a link is not followed), each looked at
// through the open folder rather than by its full path.
Result<std::vector<Listed>> ListFolderInfo(Handle folder, std::string_view name);

// Exclusive advisory lock on an open file; without waiting, a held lock fails with kLockHeld.
Result<void> LockExclusive(Handle handle, bool wait, std::string_view name);

int64_t OwnProcessId();
bool ProcessAlive(int64_t pid);

}  // namespace tarvik::files::sys
