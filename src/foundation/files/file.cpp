/*
 * Reads, writes, copies and renames files, mostly through owning wrappers around system handles.
 * File and FileWriter hold one handle each and use kNoHandle to mean closed, so a second Close
 * does nothing. Replacement goes through a temporary beside the target: ReplacingWriter creates
 * it, fills it, and on Commit syncs, closes and renames it over the path; without a successful
 * Commit its destructor tries to remove it. WriteNew uses the same kind of temporary but links it
 * into place, which refuses an existing target. The free functions at the end examine paths, make
 * folders, remove and rename, and turn system error codes into failures.
 */
#include "foundation/files/file.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>

#include "foundation/files/caps.h"
#include "foundation/files/system.h"

namespace tarvik::files {

// The source is left with kNoHandle, so its destructor closes nothing and the handle keeps a
// single owner.
File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, sys::kNoHandle)), name_(std::move(other.name_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    (void)Close();
    handle_ = std::exchange(other.handle_, sys::kNoHandle);
    name_ = std::move(other.name_);
  }
  return *this;
}

File::~File() { (void)Close(); }

Result<File> File::Open(const Path& path) {
  TRY(const sys::Handle handle, sys::OpenRead(path));
  return Adopt(handle, ToUtf8(path));
}

File File::Adopt(intptr_t handle, std::string name) {
  File file;
  file.handle_ = handle;
  file.name_ = std::move(name);
  return file;
}

Result<size_t> File::Read(std::span<std::byte> buffer) {
  if (handle_ == sys::kNoHandle) return Fail(kClosed, "read {}: file closed", name_);
  return sys::Read(handle_, buffer, name_);
}

Result<FileInfo> File::Info() const {
  if (handle_ == sys::kNoHandle) return Fail(kClosed, "stat {}: file closed", name_);
  return sys::Info(handle_, name_);
}

Result<void> File::Seek(int64_t offset) {
  if (handle_ == sys::kNoHandle) return Fail(kClosed, "seek {}: file closed", name_);
  return sys::Seek(handle_, offset, name_);
}

Result<void> File::Close() {
  if (handle_ == sys::kNoHandle) return {};
  // The handle is given up before the system is asked, so a close that fails is not tried again by
  // the destructor.
  return sys::Close(std::exchange(handle_, sys::kNoHandle), name_);
}

Result<std::string> ReadWhole(File& file, size_t limit) {
  const auto tooLarge = [&] { return Errorf(kTooLarge, "read {}: more than {} bytes", file.Name(), limit); };
  TRY(const FileInfo info, file.Info());
  const auto size = static_cast<uint64_t>(std::max<int64_t>(info.Size, 0));
  if (size > limit) return Fail(tooLarge());
  // The size is only a guess (the file may shrink or grow while it is read); the limit holds.
  auto all = ReadAll(file, limit, static_cast<size_t>(size) + 1);
  // A file that grew past the limit after the size check gets the same message as one refused up
  // front; other errors pass unchanged.
  if (!all) return Fail(all.error().Is(kTooLarge) ? tooLarge() : all.error());
  return all;
}

Result<std::string> Read(const Path& path) { return Read(path, kFileCap); }

Result<std::string> Read(const Path& path, size_t limit) {
  TRY(File file, File::Open(path));
  return ReadWhole(file, limit);
}

namespace {

// The most one copy inside the system is asked for, well within what its count can say.
constexpr int64_t kCopyStep = int64_t(1) << 30;

// Reads no more than `left` bytes of another reader, then ends.
class Capped final : public Reader {
 public:
  Capped(Reader& from, int64_t left) : from_(from), left_(left) {}
  Result<size_t> Read(std::span<std::byte> buffer) override {
    // With 5 bytes left and a buffer of 8, this asks for 5; if 3 arrive, 2 remain. At zero it
    // reports the end without touching the source, whose further bytes stay unread.
    if (left_ <= 0) return size_t{0};
    TRY(const size_t got, from_.Read(buffer.first(size_t(std::min<int64_t>(left_, int64_t(buffer.size()))))));
    left_ -= int64_t(got);
    return got;
  }

 private:
  Reader& from_;
  int64_t left_;
};

// Temporaries are named "<name>.tmp-<process>-<counter>", beside the file so that a rename or a
// link stays on one file system.
constexpr std::string_view kTemporaryMark = ".tmp-";

// The process whose temporary this name is, or -1: the name is `lead`, then the mark, then
// "<process>-<counter>".
int64_t temporaryOwner(std::string_view name, std::string_view lead, std::string_view mark) {
  // "save.tmp-412-7" with lead "save" and mark ".tmp-" gives 412. Anything after the counter, as
  // in "save.tmp-412-7x", gives -1, so a file that merely resembles a temporary is left alone.
  if (!name.starts_with(lead)) return -1;
  name.remove_prefix(lead.size());
  if (!name.starts_with(mark)) return -1;
  name.remove_prefix(mark.size());
  const char* const end = name.data() + name.size();
  int64_t pid = -1;
  uint64_t count = 0;
  const auto [afterPid, pidError] = std::from_chars(name.data(), end, pid);
  if (pidError != std::errc() || afterPid == end || *afterPid != '-') return -1;
  const auto [afterCount, countError] = std::from_chars(afterPid + 1, end, count);
  if (countError != std::errc() || afterCount != end) return -1;
  return pid;
}

// Removes the temporaries of the path that processes now gone left behind (killed between
// creating and renaming). Best effort: a folder that cannot be listed keeps them.
void removeDeadTemporaries(const Path& path, std::string_view prefix) {
  const Path folder = path.has_parent_path() ? path.parent_path() : Path(".");
  // With a prefix the target's name plays no part: the lead is empty and the prefix is the mark,
  // so temporaries for other targets in the folder match too.
  const std::string file = prefix.empty() ? ToUtf8(path.filename()) : std::string();
  const std::string_view mark = prefix.empty() ? kTemporaryMark : prefix;
  const int64_t own = sys::OwnProcessId();
  std::error_code code;
  for (std::filesystem::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    const std::string name = ToUtf8(it->path().filename());
    const int64_t owner = temporaryOwner(name, file, mark);
    // Files of this process may belong to another writer still at work, and those of a living
    // process likewise, so both are kept.
    if (owner < 0 || owner == own || sys::ProcessAlive(owner)) continue;
    std::error_code ignored;
    if (it->symlink_status(ignored).type() == std::filesystem::file_type::regular) {
      std::filesystem::remove(it->path(), ignored);
    }
  }
}

struct Temporary {
  Path Name;
  sys::Handle Handle;
};

// A new temporary of the path, created exclusively, so it never takes over another's file.
Result<Temporary> createTemporary(const Path& path, Mode mode, std::string_view prefix = {}) {
  // One counter serves the whole process and is atomic, so two threads writing the same path get
  // different temporaries.
  static std::atomic<uint64_t> counter{0};
  removeDeadTemporaries(path, prefix);
  const int64_t pid = sys::OwnProcessId();
  for (int attempt = 0;; ++attempt) {
    Path temporary = path;
    // For "dir/a", process 412 and counter 7, the temporary is "dir/a.tmp-412-7" without a prefix
    // and "dir/up-412-7" with the prefix "up-".
    const std::string suffix = fmt::format("{}-{}", pid, counter.fetch_add(1));
    if (prefix.empty()) {
      temporary += FromUtf8(std::string(kTemporaryMark) + suffix);
    } else {
      temporary.replace_filename(FromUtf8(std::string(prefix) + suffix));
    }
    auto handle = sys::OpenWrite(temporary, mode, sys::Create::kExclusive);
    if (handle) return Temporary{std::move(temporary), *handle};
    // A taken name can be left from an earlier process that had the same number, which the
    // clean-up skips as its own. The next counter value is then tried, up to 101 names in all;
    // other errors end the loop at once.
    if (!handle.error().Is(kExists) || attempt == 100) return Unexpected(std::move(handle).error());
  }
}

}  // namespace

// Opening with kTruncate drops the old content first, so a write that fails midway can leave a
// partial file; WriteReplace keeps the old content until the new is complete.
Result<void> WriteInPlace(const Path& path, std::string_view bytes, Mode mode) {
  const std::string name = ToUtf8(path);
  TRY(const sys::Handle handle, sys::OpenWrite(path, mode, sys::Create::kTruncate));
  auto written = sys::WriteAll(handle, AsBytes(bytes), name);
  auto closed = sys::Close(handle, name);
  if (!written) return written;
  return closed;
}

Result<void> WriteReplace(const Path& path, std::string_view bytes, Mode mode) {
  TRY(ReplacingWriter writer, ReplacingWriter::Create(path, mode));
  TRY_VOID(writer.Write(AsBytes(bytes)));
  return writer.Commit();
}

Result<bool> WriteNew(const Path& path, std::string_view bytes, Mode mode) {
  TRY(const Temporary temporary, createTemporary(path, mode));
  const std::string name = ToUtf8(temporary.Name);
  auto written = sys::WriteAll(temporary.Handle, AsBytes(bytes), name);
  if (written) written = sys::Sync(temporary.Handle, name);
  const auto closed = sys::Close(temporary.Handle, name);
  std::error_code linked;
  // A hard link fails when the path exists, so the check and the creation are one step. Linking
  // only after the sync and the close means that the final name never shows a half-written file.
  if (written && closed) std::filesystem::create_hard_link(temporary.Name, path, linked);
  std::error_code ignored;
  std::filesystem::remove(temporary.Name, ignored);
  TRY_VOID(written);
  TRY_VOID(closed);
  if (linked == std::errc::file_exists) return false;
  if (linked) return Fail(sys::SystemError(linked, "link", ToUtf8(path)));
  sys::SyncFolder(path.parent_path());
  return true;
}

ReplacingWriter::ReplacingWriter(Path path, Path temporary, intptr_t handle)
    : path_(std::move(path)), temporary_(std::move(temporary)), handle_(handle) {}

ReplacingWriter::ReplacingWriter(ReplacingWriter&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      handle_(std::exchange(other.handle_, sys::kNoHandle)) {}

ReplacingWriter::~ReplacingWriter() { abandon(); }

Result<ReplacingWriter> ReplacingWriter::Create(const Path& path, Mode mode) {
  TRY(Temporary temporary, createTemporary(path, mode));
  return ReplacingWriter(path, std::move(temporary.Name), temporary.Handle);
}

Result<ReplacingWriter> ReplacingWriter::Create(const Path& path, Mode mode,
                                                std::string_view temporaryPrefix) {
  TRY(Temporary temporary, createTemporary(path, mode, temporaryPrefix));
  return ReplacingWriter(path, std::move(temporary.Name), temporary.Handle);
}

Result<void> ReplacingWriter::Write(std::span<const std::byte> bytes) {
  if (handle_ == sys::kNoHandle) return Fail(kClosed, "write {}: already committed or failed", ToUtf8(path_));
  auto written = sys::WriteAll(handle_, bytes, ToUtf8(temporary_));
  // After a failed write the content may be incomplete, so the temporary is dropped, and later
  // calls to Write and Commit fail with kClosed.
  if (!written) abandon();
  return written;
}

Result<void> ReplacingWriter::Commit() {
  if (handle_ == sys::kNoHandle) return Fail(kClosed, "write {}: already committed or failed", ToUtf8(path_));
  const std::string name = ToUtf8(temporary_);
  // The content is synced before the rename; in the other order a crash could leave the final name
  // on a file whose bytes never reached the disk.
  if (auto synced = sys::Sync(handle_, name); !synced) {
    abandon();
    return synced;
  }
  auto closed = sys::Close(std::exchange(handle_, sys::kNoHandle), name);
  if (!closed) {
    abandon();
    return closed;
  }
  std::error_code code;
  std::filesystem::rename(temporary_, path_, code);
  if (code) {
    abandon();
    return Fail(sys::SystemError(code, "rename", ToUtf8(path_)));
  }
  // The temporary name no longer belongs to this writer after the rename; clearing it makes the
  // destructor's abandon do nothing.
  temporary_.clear();
  sys::SyncFolder(path_.parent_path());
  return {};
}

void ReplacingWriter::abandon() {
  // The handle is closed before the removal because Windows can refuse to delete an open file.
  // Both members are cleared, so a second call has no effect.
  if (handle_ != sys::kNoHandle) (void)sys::Close(std::exchange(handle_, sys::kNoHandle), ToUtf8(temporary_));
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    temporary_.clear();
  }
}

FileWriter::FileWriter(FileWriter&& other) noexcept
    : handle_(std::exchange(other.handle_, sys::kNoHandle)), name_(std::move(other.name_)) {}

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
  if (this != &other) {
    (void)Close();
    handle_ = std::exchange(other.handle_, sys::kNoHandle);
    name_ = std::move(other.name_);
  }
  return *this;
}

FileWriter::~FileWriter() { (void)Close(); }

// An existing file keeps its content here and new bytes go after it; Truncate empties it, and
// CreateNew fails with kExists.
Result<FileWriter> FileWriter::Append(const Path& path, Mode mode) {
  TRY(const sys::Handle handle, sys::OpenWrite(path, mode, sys::Create::kAppend));
  return FileWriter(handle, ToUtf8(path));
}

Result<FileWriter> FileWriter::Truncate(const Path& path, Mode mode) {
  TRY(const sys::Handle handle, sys::OpenWrite(path, mode, sys::Create::kTruncate));
  return FileWriter(handle, ToUtf8(path));
}

Result<FileWriter> FileWriter::CreateNew(const Path& path, Mode mode) {
  TRY(const sys::Handle handle, sys::OpenWrite(path, mode, sys::Create::kExclusive));
  return FileWriter(handle, ToUtf8(path));
}

Result<void> FileWriter::Write(std::span<const std::byte> bytes) {
  if (handle_ == sys::kNoHandle) return Fail(kClosed, "write {}: file closed", name_);
  return sys::WriteAll(handle_, bytes, name_);
}

Result<int64_t> FileWriter::CopyFrom(File& source, int64_t limit) {
  if (handle_ == sys::kNoHandle) return Fail(kClosed, "write {}: file closed", name_);
  if (source.handle_ == sys::kNoHandle) return Fail(kClosed, "read {}: file closed", source.name_);
  int64_t done = 0;
  while (done < limit) {
    // No value means that the system cannot copy between these two files, and zero means that the
    // source has ended. With a limit of 3 GiB the loop asks for 1 GiB at a time; if no value comes
    // after a full first step, the copy through memory takes up to the remaining 2 GiB.
    TRY(const std::optional<size_t> copied,
        sys::CopyRange(source.handle_, handle_, size_t(std::min<int64_t>(limit - done, kCopyStep)), name_));
    if (!copied) break;
    if (*copied == 0) return done;
    done += int64_t(*copied);
  }
  // Where the system cannot copy between these two, through memory.
  Capped capped(source, limit - done);
  TRY(const int64_t rest, Copy(*this, capped));
  return done + rest;
}

Result<void> FileWriter::Sync() {
  if (handle_ == sys::kNoHandle) return Fail(kClosed, "sync {}: file closed", name_);
  return sys::Sync(handle_, name_);
}

Result<void> FileWriter::Close() {
  if (handle_ == sys::kNoHandle) return {};
  return sys::Close(std::exchange(handle_, sys::kNoHandle), name_);
}

Result<FileInfo> LinkInfo(const Path& path) { return sys::PathInfo(path, false); }
Result<FileInfo> Info(const Path& path) { return sys::PathInfo(path, true); }

Result<std::vector<Listed>> ListInfo(const Path& folder) {
  TRY(const sys::Handle handle, sys::OpenFolder(folder));
  TRY(auto entries, sys::ListFolderInfo(handle, ToUtf8(folder)));
  std::sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) { return a.Name < b.Name; });
  return entries;
}

// A link counts even when its target is gone, since LinkInfo does not follow it. A lookup that
// fails for another reason also reads as false.
bool Exists(const Path& path) { return LinkInfo(path).has_value(); }

bool IsFolder(const Path& path) {
  const auto info = Info(path);
  return info && info->Type == FileType::kFolder;
}

Result<void> MakeFolders(const Path& path, Mode mode) {
  // Each missing folder is made with the mode, parents first; create_directories cannot take one.
  if (path.empty() || IsFolder(path)) return {};
  // With only "a" present, "a/b/c" makes "a/b" and then itself. A root is its own parent, so the
  // comparison stops the recursion there.
  if (path.has_parent_path() && path.parent_path() != path) TRY_VOID(MakeFolders(path.parent_path(), mode));
  std::error_code code;
  if (std::filesystem::create_directory(path, code)) {
    // The process's umask can narrow the mode at creation, so it is set afterwards; a folder that
    // was already there keeps its own.
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode.Bits),
                                 std::filesystem::perm_options::replace, code);
    if (code) return Fail(sys::SystemError(code, "chmod", ToUtf8(path)));
    return {};
  }
  if (code) return Fail(sys::SystemError(code, "mkdir", ToUtf8(path)));
  // create_directory can return false without an error when a folder is already there, for
  // instance one made by another process since the check above, so what the path leads to is
  // looked up again.
  if (!IsFolder(path)) {
    return Fail(sys::SystemError(std::make_error_code(std::errc::not_a_directory), "mkdir", ToUtf8(path)));
  }
  return {};
}

Result<void> SetMode(const Path& path, Mode mode) {
  std::error_code code;
  std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode.Bits),
                               std::filesystem::perm_options::replace, code);
  if (code) return Fail(sys::SystemError(code, "chmod", ToUtf8(path)));
  return {};
}

Result<void> Remove(const Path& path) {
  std::error_code code;
  // std::filesystem::remove returns false with no error for a missing path; here that becomes a
  // failure, whereas RemoveAll succeeds on one.
  if (!std::filesystem::remove(path, code) && !code)
    code = std::make_error_code(std::errc::no_such_file_or_directory);
  if (code) return Fail(sys::SystemError(code, "remove", ToUtf8(path)));
  return {};
}

Result<void> RemoveAll(const Path& path) {
  std::error_code code;
  std::filesystem::remove_all(path, code);
  if (code) return Fail(sys::SystemError(code, "remove", ToUtf8(path)));
  return {};
}

Result<void> Rename(const Path& from, const Path& to) {
  std::error_code code;
  std::filesystem::rename(from, to, code);
  if (!code) return {};
  // MinGW's library reports every failed rename but a refusal as an I/O error: a missing source
  // or target folder is looked up, so that it reads as missing on every system.
  const auto missing = [](const Path& path) {
    auto info = LinkInfo(path.empty() ? Path(".") : path);
    return !info && info.error().Is(kNotFound);
  };
  if (code != std::errc::no_such_file_or_directory && (missing(from) || missing(to.parent_path())))
    code = std::make_error_code(std::errc::no_such_file_or_directory);
  return Fail(sys::SystemError(code, "rename", ToUtf8(from)));
}

}  // namespace tarvik::files
