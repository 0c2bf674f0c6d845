/*
 * Implements both locks as movable owners: a PidLock owns a file on disk through its path, a
 * FileLock an open handle. An empty path or kNoHandle means that nothing is held, which is how
 * moved-from and released objects are kept from releasing again. PidLock::Take holds a FileLock
 * while it judges, removes and creates.
 */
#include "foundation/files/lock.h"

#include <charconv>
#include <utility>

#include "foundation/files/file.h"
#include "foundation/files/system.h"

namespace tarvik::files {
namespace {

constexpr int64_t kStaleNanos = 30 * clock::kMinute;

// The result is a view into the argument, which must outlive it. For "  42\n" start is 2 and end
// is 3, giving "42"; a text of nothing but whitespace gives an empty view.
std::string_view trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\r\n\f\v");
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(start, end - start + 1);
}

}  // namespace

PidLock::PidLock(PidLock&& other) noexcept : path_(std::exchange(other.path_, Path())) {}

// Drops the lock held so far before taking over the other. Without the self check, assigning a
// lock to itself would remove its own file.
PidLock& PidLock::operator=(PidLock&& other) noexcept {
  if (this != &other) {
    (void)Release();
    path_ = std::exchange(other.path_, Path());
  }
  return *this;
}

PidLock::~PidLock() { (void)Release(); }

bool PidLock::Dead(const Path& path, const clock::Wall& wall) {
  const auto info = Info(path);
  // Content over 64 bytes fails to read, so such a file counts as live whatever its age.
  const auto content = Read(path, 64);
  if (!info || !content) return false;
  const std::string_view text = trimmed(*content);
  int64_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  // The number must fill the whole text: "12ab" stops at the "a", and an empty text, "0" or "-5"
  // is no process id either. All of these are judged by age.
  if (error != std::errc() || end != text.data() + text.size() || pid <= 0) {
    return wall.Now().UnixNanos - info->ModifiedUnixNanos > kStaleNanos;
  }
  if (pid == sys::OwnProcessId()) return false;
  return !sys::ProcessAlive(pid);
}

Result<PidLock> PidLock::Take(const Path& path, const clock::Wall& wall) {
  // Without the guard, a second taker that judged the old lock dead too would remove the
  // first one's fresh lock and take it as well.
  Path guardPath = path;
  guardPath += ".guard";
  TRY(const FileLock guard, FileLock::Acquire(guardPath));
  // A failed removal needs no handling, since the exclusive create below then finds the file and
  // reports the lock as held.
  if (Dead(path, wall)) (void)Remove(path);
  const std::string name = ToUtf8(path);
  auto handle = sys::OpenWrite(path, kPrivateFileMode, sys::Create::kExclusive);
  if (!handle) {
    if (handle.error().Is(kExists)) return Unexpected(handle.error().As(kLockHeld));
    return Unexpected(std::move(handle).error());
  }
  const std::string pid = std::to_string(sys::OwnProcessId());
  auto written = sys::WriteAll(*handle, AsBytes(pid), name);
  // Closes even after a failed write, so that the handle does not leak.
  auto closed = sys::Close(*handle, name);
  if (!written || !closed) {
    (void)Remove(path);
    if (!written && !closed)
      return Fail(Error::Caused(fmt::format("{}\n{}", written.error(), closed.error()),
                                {written.error(), closed.error()}));
    return Unexpected(!written ? written.error() : closed.error());
  }
  return PidLock(path);
}

Result<void> PidLock::Release() {
  if (path_.empty()) return {};
  // The path is cleared before the removal, so a failed Remove is reported once and not tried
  // again by the destructor.
  return Remove(std::exchange(path_, Path()));
}

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, sys::kNoHandle)), name_(std::move(other.name_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, sys::kNoHandle);
    name_ = std::move(other.name_);
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

Result<FileLock> FileLock::Acquire(const Path& path) { return lock(path, true); }
Result<FileLock> FileLock::TryAcquire(const Path& path) { return lock(path, false); }

Result<FileLock> FileLock::lock(const Path& path, bool wait) {
  const std::string name = ToUtf8(path);
  TRY(const sys::Handle handle, sys::OpenWrite(path, kPrivateFileMode, sys::Create::kAppend));
  // No FileLock owns the handle yet, so a refused lock has to close it by hand.
  if (auto locked = sys::LockExclusive(handle, wait, name); !locked) {
    (void)sys::Close(handle, name);
    return Unexpected(std::move(locked).error());
  }
  return FileLock(handle, name);
}

void FileLock::Release() {
  // Closing the file drops the lock.
  if (handle_ != sys::kNoHandle) (void)sys::Close(std::exchange(handle_, sys::kNoHandle), name_);
}

}  // namespace tarvik::files
