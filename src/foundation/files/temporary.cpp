/*
 * Creates files and folders under fresh names and ties a temporary file's life to an object.
 * Creation goes through one retry loop, which differs only in the call that makes the entry. A
 * TempFile then holds a path and a handle: an empty path means there is nothing left to remove,
 * and kNoHandle means it is closed. Renaming or keeping the file empties the path, and otherwise
 * the destructor closes and removes it.
 */
#include "foundation/files/temporary.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>

#include "foundation/files/system.h"

namespace tarvik::files {

namespace {

// Unpredictable enough to keep apart processes that start at the same moment; the exclusive
// create settles any clash that remains.
std::string randomPart() {
  static std::atomic<uint64_t> counter{0};
  // Each thread has its own generator, so drawing a number needs no lock, while the counter is
  // shared by all threads.
  thread_local std::mt19937_64 random{std::random_device{}() ^ uint64_t(sys::OwnProcessId())};
  return fmt::format("{:x}{:x}", random() & 0xffffffffff, counter.fetch_add(1));
}

// Makes something under a fresh name from the pattern: `make` creates it exclusively, failing
// with kExists when the name is taken, and the next name is tried.
template <class Make>
auto createNamed(const files::Path& folder, std::string_view pattern, Make make)
    -> Result<std::pair<files::Path, typename std::invoke_result_t<Make, const files::Path&>::value_type>> {
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos)
    return Fail(kBadName, "files: temporary pattern {} holds no \"*\"", pattern);
  for (int attempt = 0;; ++attempt) {
    const std::string name =
        fmt::format("{}{}{}", pattern.substr(0, star), randomPart(), pattern.substr(star + 1));
    files::Path path = folder / FromUtf8(name);
    auto made = make(path);
    if (made) return std::pair{std::move(path), std::move(*made)};
    // Only a taken name is worth another try; other errors return at once. Attempts run from 0 to
    // 100, so the 101st clash is returned as kExists.
    if (!made.error().Is(kExists) || attempt == 100) return Unexpected(std::move(made).error());
  }
}

}  // namespace

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, sys::kNoHandle)) {
  // A moved-from path has no promised value. It must be empty, or the old object's destructor
  // could remove the file that the new one now owns.
  other.path_.clear();
}

TempFile::~TempFile() { abandon(); }

Result<TempFile> TempFile::Create(const files::Path& folder, std::string_view pattern, Mode mode) {
  TRY(auto made, createNamed(folder, pattern, [mode](const files::Path& path) {
        return sys::OpenWrite(path, mode, sys::Create::kExclusive);
      }));
  return TempFile(std::move(made.first), made.second);
}

Result<void> TempFile::Write(std::span<const std::byte> bytes) {
  if (handle_ == sys::kNoHandle) return Fail(kClosed, "write {}: file closed", ToUtf8(path_));
  return sys::WriteAll(handle_, bytes, ToUtf8(path_));
}

Result<void> TempFile::Close() {
  if (handle_ == sys::kNoHandle) return {};
  // The handle is given up before the result is known, so a failed close is not repeated by the
  // destructor.
  return sys::Close(std::exchange(handle_, sys::kNoHandle), ToUtf8(path_));
}

Result<void> TempFile::Rename(const files::Path& target) {
  if (path_.empty()) return Fail(kClosed, "rename {}: the temporary is gone", ToUtf8(target));
  // Closing first lets a late write error surface before the target is touched. If this or the
  // rename fails, the path stays set and the destructor still removes the temporary.
  TRY_VOID(Close());
  std::error_code code;
  std::filesystem::rename(path_, target, code);
  if (code) return Fail(sys::SystemError(code, "rename", ToUtf8(target)));
  path_.clear();
  return {};
}

Result<files::Path> TempFile::Keep() {
  if (path_.empty()) return Fail(kClosed, "keep: the temporary is gone");
  TRY_VOID(Close());
  return std::exchange(path_, files::Path());
}

void TempFile::abandon() {
  if (handle_ != sys::kNoHandle) (void)sys::Close(std::exchange(handle_, sys::kNoHandle), ToUtf8(path_));
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    path_.clear();
  }
}

Result<files::Path> MakeTempFolder(const files::Path& folder, std::string_view pattern, Mode mode) {
  // The bool is a placeholder: createNamed pairs the path with a value, which a Result<void> could
  // not supply.
  TRY(auto made, createNamed(folder, pattern, [mode](const files::Path& path) -> Result<bool> {
        TRY_VOID(sys::MakeFolder(path, mode));
        return true;
      }));
  return std::move(made.first);
}

bool MadeFrom(std::string_view name, std::string_view pattern) {
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos) return name == pattern;
  const std::string_view head = pattern.substr(0, star);
  const std::string_view tail = pattern.substr(star + 1);
  // The length check keeps head and tail from sharing characters. For "ab*ba" the name "aba"
  // passes both other tests but has 3 characters where 4 are needed, while "abba" matches with
  // nothing in place of the star.
  return name.size() >= head.size() + tail.size() && name.starts_with(head) && name.ends_with(tail);
}

Result<void> SetModified(const files::Path& path, int64_t unixNanos) {
  return sys::SetModified(path, unixNanos);
}

}  // namespace tarvik::files
