#include "foundation/files/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#if defined(__linux__)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include "foundation/files/confined.h"
#include "foundation/files/lock.h"

namespace tarvik::files::sys {
namespace {

Error errnoError(int code, std::string_view op, std::string_view name) {
  return SystemError(std::error_code(code, std::generic_category()), op, name);
}

FileType typeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileType::kFile;
  if (S_ISDIR(mode)) return FileType::kFolder;
  if (S_ISLNK(mode)) return FileType::kLink;
  return FileType::kOther;
}

FileInfo infoOf(const struct stat& facts) {
  const FileType type = typeOf(facts.st_mode);
  return FileInfo{type, type == FileType::kFile ? static_cast<int64_t>(facts.st_size) : 0,
                  int64_t{facts.st_mtim.tv_sec} * 1'000'000'000 + facts.st_mtim.tv_nsec,
                  static_cast<uint32_t>(facts.st_mode & 07777)};
}

// Reads open without blocking (a named pipe with no writer would wait for one for good); the
// flag is cleared once the descriptor is known to be a regular file.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int flagsFor(Beneath purpose) {
  switch (purpose) {
    case Beneath::kRead:
      return kReadFlags;
    case Beneath::kFolder:
      return O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    case Beneath::kInfo:
#if defined(O_PATH)
      return O_PATH | O_CLOEXEC;
#else
      return kReadFlags;  // only looked at, so never waiting matters here too
#endif
  }
  return O_RDONLY | O_CLOEXEC;
}

// What a name that is not a regular file leads to, in words.
std::string_view whatIs(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

Error notRegular(mode_t mode, std::string_view name) {
  return Error(kNotRegular, fmt::format("open {}: {}, not a regular file", name, whatIs(mode)));
}

// A descriptor opened for reading becomes a regular file's blocking descriptor, or is closed
// and refused.
Result<Handle> regularOnly(int fd, std::string_view name) {
  struct stat facts{};
  if (fstat(fd, &facts) != 0) {
    Error error = LastError("stat", name);
    close(fd);
    return Fail(std::move(error));
  }
  if (!S_ISREG(facts.st_mode)) {
    close(fd);
    return Fail(notRegular(facts.st_mode, name));
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    Error error = LastError("open", name);
    close(fd);
    return Fail(std::move(error));
  }
  return Handle{fd};
}

Error outside(std::string_view name) {
  return Error(kOutside, fmt::format("open {}: leads outside its folder", name));
}

// Without openat2 every element is opened on its own without following links, so any link on
// the way is refused: stricter than needed, never looser.
Result<Handle> openByElements(int root, std::string_view name, Beneath purpose) {
  int at = dup(root);
  if (at < 0) return Fail(errnoError(errno, "open", name));
  size_t start = 0;
  for (;;) {
    const size_t end = name.find('/', start);
    const bool last = end == std::string_view::npos;
    const std::string element(name.substr(start, last ? std::string_view::npos : end - start));
    const int flags = last ? flagsFor(purpose) | O_NOFOLLOW : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const int next = openat(at, element.c_str(), flags);
    const int error = errno;
    struct stat facts{};
    const bool unopenable =
        next < 0 && last && error == ENXIO && fstatat(at, element.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0;
    close(at);
    if (unopenable) return Fail(notRegular(facts.st_mode, name));
    if (next < 0) return Fail(error == ELOOP ? outside(name) : errnoError(error, "open", name));
    if (last) return purpose == Beneath::kRead ? regularOnly(next, name) : Result<Handle>(Handle{next});
    at = next;
    start = end + 1;
  }
}

}  // namespace

Error LastError(std::string_view op, std::string_view name) { return errnoError(errno, op, name); }

Result<Handle> OpenRead(const Path& path) {
  const std::string name = ToUtf8(path);
  const int fd = open(path.c_str(), kReadFlags);
  if (fd < 0) {
    // A socket cannot be opened at all; say what it is rather than "no such device".
    struct stat facts{};
    if (errno == ENXIO && stat(path.c_str(), &facts) == 0) return Fail(notRegular(facts.st_mode, name));
    return Fail(LastError("open", name));
  }
  return regularOnly(fd, name);
}

Result<void> MakeFolder(const Path& path, Mode mode) {
  if (mkdir(path.c_str(), static_cast<mode_t>(mode.Bits)) != 0) return Fail(LastError("mkdir", ToUtf8(path)));
  // The umask may have taken bits away (never added any): set exactly the mode asked for.
  if (chmod(path.c_str(), static_cast<mode_t>(mode.Bits)) != 0) {
    Error error = LastError("chmod", ToUtf8(path));
    rmdir(path.c_str());
    return Fail(std::move(error));
  }
  return {};
}

Result<Handle> OpenWrite(const Path& path, Mode mode, Create create) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY;
  switch (create) {
    case Create::kTruncate:
      flags |= O_TRUNC;
      break;
    case Create::kExclusive:
      flags |= O_EXCL;
      break;
    case Create::kAppend:
      flags |= O_APPEND;
      break;
  }
  const int fd = open(path.c_str(), flags, static_cast<mode_t>(mode.Bits));
  if (fd < 0) return Fail(LastError("open", ToUtf8(path)));
  return Handle{fd};
}

Result<size_t> Read(Handle handle, std::span<std::byte> buffer, std::string_view name) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(handle), buffer.data(), buffer.size());
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) return Fail(LastError("read", name));
  }
}

Result<void> WriteAll(Handle handle, std::span<const std::byte> bytes, std::string_view name) {
  while (!bytes.empty()) {
    const ssize_t put = write(static_cast<int>(handle), bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return Fail(LastError("write", name));
    }
    bytes = bytes.subspan(static_cast<size_t>(put));
  }
  return {};
}

Result<std::optional<size_t>> CopyRange(Handle from, Handle to, size_t most, std::string_view name) {
#if defined(__linux__)
  for (;;) {
    const ssize_t copied =
        copy_file_range(static_cast<int>(from), nullptr, static_cast<int>(to), nullptr, most, 0);
    if (copied >= 0) return static_cast<size_t>(copied);
    if (errno == EINTR) continue;
    // An older kernel, two file systems it cannot copy between, or files it will not copy.
    if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP) return std::nullopt;
    return Fail(LastError("copy", name));
  }
#else
  (void)from, (void)to, (void)most, (void)name;
  return std::nullopt;
#endif
}

Result<void> Sync(Handle handle, std::string_view name) {
  if (fsync(static_cast<int>(handle)) != 0) return Fail(LastError("sync", name));
  return {};
}

Result<void> Close(Handle handle, std::string_view name) {
  // The descriptor is gone after close even when it reports an error, so it is never retried.
  if (close(static_cast<int>(handle)) != 0 && errno != EINTR) return Fail(LastError("close", name));
  return {};
}

Result<FileInfo> Info(Handle handle, std::string_view name) {
  struct stat facts{};
  if (fstat(static_cast<int>(handle), &facts) != 0) return Fail(LastError("stat", name));
  return infoOf(facts);
}

Result<FileInfo> PathInfo(const Path& path, bool follow) {
  struct stat facts{};
  const char* name = path.empty() ? "." : path.c_str();
  if ((follow ? stat(name, &facts) : lstat(name, &facts)) != 0) {
    // A file where a folder of the path should be: nothing is there, as on other systems.
    return Fail(errnoError(errno == ENOTDIR ? ENOENT : errno, "stat", ToUtf8(path)));
  }
  return infoOf(facts);
}

Result<void> Seek(Handle handle, int64_t offset, std::string_view name) {
  if (lseek(static_cast<int>(handle), static_cast<off_t>(offset), SEEK_SET) < 0)
    return Fail(LastError("seek", name));
  return {};
}

void SyncFolder(const Path& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

Result<Handle> OpenBeneath(const Path& root, std::string_view name, Beneath purpose) {
  const int rootFd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return Fail(LastError("open", ToUtf8(root)));
  const std::string relative(name);
#if defined(__linux__) && defined(SYS_openat2)
  open_how how{};
  how.flags = static_cast<uint64_t>(flagsFor(purpose));
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // A name with ".." in it (a link's target, say) may be refused with EAGAIN while something
  // anywhere on the system renames files: the lookup cannot prove it stayed beneath. Ask again,
  // and if the system stays that busy, walk the elements instead.
  long fd = -1;
  int error = EAGAIN;
  for (int tries = 0; tries < 64 && fd < 0 && error == EAGAIN; ++tries) {
    fd = syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how);
    error = fd >= 0 ? 0 : errno;
  }
  if (fd >= 0 || (error != ENOSYS && error != EPERM && error != EAGAIN)) {
    if (fd >= 0) {
      close(rootFd);
      return purpose == Beneath::kRead ? regularOnly(static_cast<int>(fd), name) : Result<Handle>(Handle{fd});
    }
    if (error == ENXIO && purpose == Beneath::kRead) {
      // A socket cannot be opened at all; say what it is rather than "no such device".
      how.flags = static_cast<uint64_t>(flagsFor(Beneath::kInfo));
      const long path = syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how);
      struct stat facts{};
      const bool known = path >= 0 && fstat(static_cast<int>(path), &facts) == 0;
      if (path >= 0) close(static_cast<int>(path));
      close(rootFd);
      if (known) return Fail(notRegular(facts.st_mode, name));
      return Fail(errnoError(error, "open", name));
    }
    close(rootFd);
    return Fail(error == EXDEV ? outside(name) : errnoError(error, "open", name));
  }
  // No openat2 (an old kernel, or a filter that forbids it), or a system too busy renaming: fall
  // through to the element walk.
#endif
  auto opened = openByElements(rootFd, relative, purpose);
  close(rootFd);
  return opened;
}

namespace {

FileType typeOfEntry(DIR* dir, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return FileType::kFile;
    case DT_DIR:
      return FileType::kFolder;
    case DT_LNK:
      return FileType::kLink;
    case DT_UNKNOWN: {
      struct stat facts{};
      if (fstatat(dirfd(dir), entry.d_name, &facts, AT_SYMLINK_NOFOLLOW) == 0) return typeOf(facts.st_mode);
      return FileType::kOther;
    }
    default:
      return FileType::kOther;
  }
}

// Calls `each(dir, entry)` for every entry of the open folder but "." and "..", until one fails;
// the handle is consumed.
template <class Each>
Result<void> eachEntry(Handle folder, std::string_view name, Each each) {
  DIR* dir = fdopendir(static_cast<int>(folder));
  if (dir == nullptr) {
    Error error = LastError("open", name);
    close(static_cast<int>(folder));
    return Fail(std::move(error));
  }
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    if (auto done = each(dir, *entry); !done) {
      closedir(dir);
      return done;
    }
  }
  const int error = errno;
  closedir(dir);
  if (error != 0) return Fail(errnoError(error, "read", name));
  return {};
}

}  // namespace

Result<std::vector<FolderEntry>> ListFolder(Handle folder, std::string_view name) {
  std::vector<FolderEntry> entries;
  TRY_VOID(eachEntry(folder, name, [&](DIR* dir, const dirent& entry) -> Result<void> {
    entries.push_back({std::string(entry.d_name), typeOfEntry(dir, entry)});
    return {};
  }));
  return entries;
}

Result<Handle> OpenFolder(const Path& path) {
  const int fd = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(LastError("open", ToUtf8(path)));
  return Handle{fd};
}

Result<std::vector<Listed>> ListFolderInfo(Handle folder, std::string_view name) {
  std::vector<Listed> entries;
  TRY_VOID(eachEntry(folder, name, [&](DIR* dir, const dirent& entry) -> Result<void> {
    struct stat facts{};
    if (fstatat(dirfd(dir), entry.d_name, &facts, AT_SYMLINK_NOFOLLOW) != 0)
      return Fail(LastError("stat", fmt::format("{}/{}", name, entry.d_name)));
    entries.push_back({std::string(entry.d_name), infoOf(facts)});
    return {};
  }));
  return entries;
}

Result<void> LockExclusive(Handle handle, bool wait, std::string_view name) {
  const int operation = LOCK_EX | (wait ? 0 : LOCK_NB);
  while (flock(static_cast<int>(handle), operation) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Fail(kLockHeld, "lock {}: held by another", name);
    return Fail(LastError("lock", name));
  }
  return {};
}

int64_t OwnProcessId() { return getpid(); }

bool ProcessAlive(int64_t pid) {
  // 0 and negative numbers name process groups for kill, not processes.
  if (pid <= 0 || pid > INT_MAX) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

Result<void> SetModified(const Path& path, int64_t unixNanos) {
  const timespec times[2] = {{0, UTIME_OMIT},
                             {time_t(unixNanos / 1'000'000'000), long(unixNanos % 1'000'000'000)}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return Fail(LastError("touch", ToUtf8(path)));
  return {};
}

}  // namespace tarvik::files::sys
