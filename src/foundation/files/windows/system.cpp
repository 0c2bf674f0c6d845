/*
 * Carries out the file operations of the sys namespace with Win32 calls. Files are opened here
 * into a plain integer Handle, which the other functions take back, and failures become Errors
 * that carry the operation and the name. Handles are not owned by any object, so each path through
 * the code must close or pass on what it opened. Facts about files, whether from a handle, a path
 * or a folder listing, go through infoOf and so agree in type, size and time. The system's last
 * error is overwritten by later calls, hence it is read before any cleanup.
 */
#include "foundation/files/system.h"

#include <windows.h>

#include <vector>

#include "foundation/files/confined.h"
#include "foundation/files/devices.h"
#include "foundation/files/lock.h"

namespace tarvik::files::sys {
namespace {

constexpr int64_t kUnixEpochIn100ns = 116'444'736'000'000'000;

// Several Win32 errors share one portable code, so that callers can test for "missing" or "exists"
// without knowing the platform. A name the system cannot parse counts as missing, and a file held
// open without sharing as permission denied. Other errors keep their own number and system
// message.
std::error_code codeOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_LOCK_VIOLATION:
      return std::make_error_code(std::errc::resource_unavailable_try_again);
    case ERROR_DIRECTORY:
      return std::make_error_code(std::errc::not_a_directory);
    default:
      return std::error_code(static_cast<int>(error), std::system_category());
  }
}

// Takes the error as a value, for callers that must make further calls before they can report it.
Error winError(DWORD error, std::string_view op, std::string_view name) {
  return SystemError(codeOf(error), op, name);
}

HANDLE raw(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle wrap(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

// Others may read, write, rename or delete the file while it is open here; with a narrower share
// their opens would fail with a sharing violation.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Error notRegular(std::string_view what, std::string_view name) {
  return Error(kNotRegular, fmt::format("open {}: {}, not a regular file", name, what));
}

// Reads take regular files only: a device ("CON", "NUL"), a pipe or a folder is refused.
Result<Handle> regularOnly(HANDLE handle, std::string_view name) {
  // Takes over the handle: it is either returned or closed on every path. The type is asked first
  // because the file information below is meaningful for disk files only.
  const DWORD type = GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION facts{};
  std::string_view what;
  if (type == FILE_TYPE_PIPE) {
    what = "a named pipe";
  } else if (type != FILE_TYPE_DISK) {
    what = "a device";
  } else if (!GetFileInformationByHandle(handle, &facts)) {
    // The error is built before CloseHandle, which could replace the last error.
    Error error = winError(GetLastError(), "stat", name);
    CloseHandle(handle);
    return Fail(std::move(error));
  } else if (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    what = "a folder";
  }
  // Nothing was found to object to, so the handle goes on to the caller.
  if (what.empty()) return wrap(handle);
  CloseHandle(handle);
  return Fail(notRegular(what, name));
}

Result<Handle> openExisting(const Path& path, std::string_view name, bool folder) {
  // Backup semantics are what lets CreateFileW open a folder. With `folder` set, a file opens as
  // well and the check for regular files is left out.
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0), nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Saved first, because the attribute lookup sets the last error itself. Opening a folder
    // without backup semantics fails as access denied; the attributes turn that into the clearer
    // "a folder, not a regular file".
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (!folder && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return Fail(notRegular("a folder", name));
    return Fail(winError(error, "open", name));
  }
  if (folder) return wrap(handle);
  return regularOnly(handle, name);
}

FileType typeOf(DWORD attributes) {
  // Tested before the folder flag, since a junction or a link to a folder carries both; the other
  // order would make a walk enter it.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FileType::kLink;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileType::kFolder;
  return FileType::kFile;
}

// `written` in 100 ns ticks since 1601, as the system keeps times.
FileInfo infoOf(DWORD attributes, int64_t size, int64_t written) {
  FileInfo info;
  info.Type = typeOf(attributes);
  // Folders and links report size 0, whatever the system gives for them.
  info.Size = info.Type == FileType::kFile ? size : 0;
  // Ticks become nanoseconds: 116'444'736'010'000'000 is 10'000'000 ticks after the Unix epoch,
  // which gives 1'000'000'000 ns, one second into 1970.
  info.ModifiedUnixNanos = (written - kUnixEpochIn100ns) * 100;
  // Only the read-only attribute is reflected; there are no separate bits for owner, group and
  // others to report.
  info.ModeBits = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  return info;
}

// The cast comes before the shift, as shifting a 32-bit value by 32 is undefined. High 1 and low 5
// give 4'294'967'301.
int64_t joined(DWORD high, DWORD low) { return static_cast<int64_t>(high) << 32 | low; }

}  // namespace

// Call it straight after the failed call, before a CloseHandle or anything else that may set the
// last error.
Error LastError(std::string_view op, std::string_view name) { return winError(GetLastError(), op, name); }

Result<Handle> OpenRead(const Path& path) { return openExisting(path, ToUtf8(path), false); }

// Folders have no mode bits here: a folder in the user's own temporary folder is private by
// that folder's access list, which the new one inherits.
Result<void> MakeFolder(const Path& path, Mode) {
  if (!CreateDirectoryW(path.c_str(), nullptr)) return Fail(LastError("mkdir", ToUtf8(path)));
  return {};
}

Result<Handle> OpenWrite(const Path& path, Mode mode, Create create) {
  // Truncating empties an existing file, exclusive creation fails if the name is taken, and
  // appending opens the file or creates it.
  const DWORD disposition = create == Create::kTruncate    ? CREATE_ALWAYS
                            : create == Create::kExclusive ? CREATE_NEW
                                                           : OPEN_ALWAYS;
  // With append access alone the system puts each write at the end of the file, even when another
  // writer has made it longer meanwhile.
  const DWORD access = create == Create::kAppend ? FILE_APPEND_DATA : GENERIC_WRITE;
  // Only the owner's write bit matters: 0600 gives a normal file, 0400 a read-only one. A file
  // created read-only can still be written through this handle.
  const DWORD attributes = (mode.Bits & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  const HANDLE handle =
      CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Fail(LastError("open", ToUtf8(path)));
  return wrap(handle);
}

Result<size_t> Read(Handle handle, std::span<std::byte> buffer, std::string_view name) {
  DWORD got = 0;
  // The system counts in 32 bits, so one call asks for at most 1 GiB. A result shorter than the
  // buffer is therefore normal; 0 means the end, or an empty buffer.
  const DWORD want = static_cast<DWORD>(std::min<size_t>(buffer.size(), 1u << 30));
  if (!ReadFile(raw(handle), buffer.data(), want, &got, nullptr)) {
    // A pipe whose writer has closed it has simply ended, which is no error for a reader.
    if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
    return Fail(LastError("read", name));
  }
  return static_cast<size_t>(got);
}

Result<void> WriteAll(Handle handle, std::span<const std::byte> bytes, std::string_view name) {
  // Goes on from where the last write stopped: 3 GiB take at least three rounds. On an error, part
  // of the bytes may already be written.
  while (!bytes.empty()) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(raw(handle), bytes.data(), want, &put, nullptr)) return Fail(LastError("write", name));
    bytes = bytes.subspan(put);
  }
  return {};
}

Result<void> Sync(Handle handle, std::string_view name) {
  if (!FlushFileBuffers(raw(handle))) return Fail(LastError("sync", name));
  return {};
}

Result<void> Close(Handle handle, std::string_view name) {
  if (!CloseHandle(raw(handle))) return Fail(LastError("close", name));
  return {};
}

Result<FileInfo> Info(Handle handle, std::string_view name) {
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!GetFileInformationByHandle(raw(handle), &facts)) return Fail(LastError("stat", name));
  return infoOf(facts.dwFileAttributes, joined(facts.nFileSizeHigh, facts.nFileSizeLow),
                joined(facts.ftLastWriteTime.dwHighDateTime, facts.ftLastWriteTime.dwLowDateTime));
}

Result<FileInfo> PathInfo(const Path& path, bool follow) {
  const std::string name = ToUtf8(path);
  if (follow) {
    // Only the attributes are read, so a file another program holds open is still looked at.
    const HANDLE handle = CreateFileW(path.empty() ? L"." : path.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Fail(LastError("stat", name));
    // The result, facts or error, is complete before the handle is closed.
    auto info = Info(wrap(handle), name);
    CloseHandle(handle);
    return info;
  }
  // Without following, the facts are those of the link itself, as this call does not resolve it.
  // An empty path means the current folder in both branches.
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  if (!GetFileAttributesExW(path.empty() ? L"." : path.c_str(), GetFileExInfoStandard, &facts))
    return Fail(LastError("stat", name));
  return infoOf(facts.dwFileAttributes, joined(facts.nFileSizeHigh, facts.nFileSizeLow),
                joined(facts.ftLastWriteTime.dwHighDateTime, facts.ftLastWriteTime.dwLowDateTime));
}

Result<void> Seek(Handle handle, int64_t offset, std::string_view name) {
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  if (!SetFilePointerEx(raw(handle), to, nullptr, FILE_BEGIN)) return Fail(LastError("seek", name));
  return {};
}

// No copy between two open files inside the system: the caller copies through its buffer.
Result<std::optional<size_t>> CopyRange(Handle, Handle, size_t, std::string_view) { return std::nullopt; }

// Windows keeps renames without being asked.
void SyncFolder(const Path&) {}

Result<Handle> OpenBeneath(const Path& root, std::string_view name, Beneath purpose) {
  // Element by element: any link or junction on the way (or at the end) is refused, since
  // where it leads could change between the check and the open. Stricter than following the
  // ones that stay inside, never looser.
  Path at = root;
  // Checked on its own so that a missing root is reported under its own path, not under `name`.
  // Links are looked for only in the elements below it.
  const DWORD rootAttributes = GetFileAttributesW(root.c_str());
  if (rootAttributes == INVALID_FILE_ATTRIBUTES) return Fail(LastError("open", ToUtf8(root)));
  if (name != ".") {
    size_t start = 0;
    for (;;) {
      // For "maps/1.map" the first round takes "maps" and goes on at 5; the second finds no "/"
      // and takes "1.map". Elements are appended as they stand, so the name must already be free
      // of "..".
      const size_t end = name.find('/', start);
      const std::string_view element =
          name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      // A device name opens the device in any folder; it is refused before anything is opened.
      if (IsDeviceName(element)) return Fail(notRegular("a device", name));
      at /= FromUtf8(element);
      const DWORD attributes = GetFileAttributesW(at.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(LastError("open", name));
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return Fail(Error(kOutside, fmt::format("open {}: leads through a link", name)));
      }
      // Leaves only after the last element has passed the same checks as the others.
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }
  // Reading demands a regular file; other purposes may open a folder or a file.
  return openExisting(at, name, purpose != Beneath::kRead);
}

namespace {

// Calls `each` with every entry of the open folder but "." and "..", then closes it.
template <class Each>
Result<void> eachEntry(Handle folder, std::string_view name, Each each) {
  // Entries hold 64-bit fields and are read in place, hence the alignment. One call fills the
  // buffer with as many entries as fit.
  alignas(8) std::byte buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(raw(folder), kind, buffer, sizeof buffer)) {
      // Running out of entries is the normal end and also arrives as a failed call, so the code is
      // saved before the handle is closed.
      const DWORD error = GetLastError();
      CloseHandle(raw(folder));
      if (error == ERROR_NO_MORE_FILES) return {};
      return Fail(winError(error, "read", name));
    }
    // Only the first call restarts the listing; restarting each time would return the first batch
    // for ever.
    kind = FileIdBothDirectoryInfo;
    for (auto* info = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(buffer);;) {
      // The name has no terminating null, and its length is in bytes: 8 bytes are 4 characters.
      const std::wstring wide(info->FileName, info->FileNameLength / sizeof(WCHAR));
      if (wide != L"." && wide != L"..") each(ToUtf8(Path(wide)), *info);
      // An offset of 0 marks the last entry of this batch, not of the folder; the outer loop asks
      // for more.
      if (info->NextEntryOffset == 0) break;
      info = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<std::byte*>(info) +
                                                      info->NextEntryOffset);
    }
  }
}

}  // namespace

// The handle is used up: eachEntry closes it on success and on failure, so the caller must not
// close it again. Entries come in the system's order, and an error drops those gathered so far.
Result<std::vector<FolderEntry>> ListFolder(Handle folder, std::string_view name) {
  std::vector<FolderEntry> entries;
  TRY_VOID(eachEntry(folder, name, [&](std::string entry, const FILE_ID_BOTH_DIR_INFO& info) {
    entries.push_back({std::move(entry), typeOf(info.FileAttributes)});
  }));
  return entries;
}

Result<Handle> OpenFolder(const Path& path) { return openExisting(path, ToUtf8(path), true); }

// Closes the handle as ListFolder does. Size and time come from the listing itself, so no entry
// has to be opened.
Result<std::vector<Listed>> ListFolderInfo(Handle folder, std::string_view name) {
  std::vector<Listed> entries;
  TRY_VOID(eachEntry(folder, name, [&](std::string entry, const FILE_ID_BOTH_DIR_INFO& info) {
    entries.push_back({std::move(entry),
                       infoOf(info.FileAttributes, info.EndOfFile.QuadPart, info.LastWriteTime.QuadPart)});
  }));
  return entries;
}

Result<void> LockExclusive(Handle handle, bool wait, std::string_view name) {
  // The zeroed structure starts the lock at offset 0, and the two MAXDWORD lengths stretch it over
  // any size the file may grow to.
  OVERLAPPED whole{};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (!LockFileEx(raw(handle), flags, 0, MAXDWORD, MAXDWORD, &whole)) {
    // Without `wait` this is the expected answer when another handle has the lock, so it gets its
    // own kind and callers can tell it from a real failure.
    if (GetLastError() == ERROR_LOCK_VIOLATION) return Fail(kLockHeld, "lock {}: held by another", name);
    return Fail(LastError("lock", name));
  }
  return {};
}

int64_t OwnProcessId() { return static_cast<int64_t>(GetCurrentProcessId()); }

bool ProcessAlive(int64_t pid) {
  // Keeps the cast below from cutting a larger number down to some other process's id:
  // 4'294'967'301 would become 5.
  if (pid <= 0 || pid > MAXDWORD) return false;
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // exists, but not ours to see
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

// A folder opens only with backup semantics, which the C runtime's time setting lacks.
Result<void> SetModified(const Path& path, int64_t unixNanos) {
  const HANDLE handle =
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Fail(LastError("touch", ToUtf8(path)));
  // 100-nanosecond steps since 1601.
  const uint64_t ticks = uint64_t(unixNanos / 100 + 116'444'736'000'000'000LL);
  // The value is split into its low and high 32 bits. For 1'700'000'000'000'005'000 ns the ticks
  // are 133'444'736'000'000'050; anything finer than 100 ns is dropped.
  const FILETIME time{DWORD(ticks), DWORD(ticks >> 32)};
  // The null pointers leave the creation and last access times as they are.
  if (!SetFileTime(handle, nullptr, nullptr, &time)) {
    Error error = LastError("touch", ToUtf8(path));
    CloseHandle(handle);
    return Fail(std::move(error));
  }
  CloseHandle(handle);
  return {};
}

}  // namespace tarvik::files::sys
