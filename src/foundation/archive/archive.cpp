/*
 * Walks a tar or zip archive through libarchive one entry at a time and counts what it hands out.
 * The three ways to open share one set-up step and differ in where the bytes come from: a caller's
 * reader through a callback, a name on disk, or memory. After that, Next moves to an entry and
 * clears its byte count, and Read gives that entry's content until it returns 0. The library
 * handle, the counters and the source's own error live in one heap object.
 */
#include "foundation/archive/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <cerrno>

#include "foundation/files/file.h"

namespace tarvik::archive {
namespace {

constexpr size_t kBlock = size_t{64} * 1024;

// Library failures get the kind kCorrupt whatever their cause; the library may have left no
// message, hence the fallback text.
Error libraryError(struct archive* handle, std::string_view what) {
  const char* reason = archive_error_string(handle);
  return Errorf(kCorrupt, "archive: {}: {}", what, reason != nullptr ? reason : "unreadable");
}

EntryType typeOf(mode_t type) {
  switch (type) {
    case AE_IFREG:
      return EntryType::kFile;
    case AE_IFDIR:
      return EntryType::kFolder;
    case AE_IFLNK:
      return EntryType::kLink;
    default:
      return EntryType::kOther;
  }
}

}  // namespace

struct ArchiveReader::State {
  struct archive* handle = nullptr;
  files::Reader* source = nullptr;
  std::optional<Error> sourceError;  // what the source said, which the library cannot carry
  // Lent to the library by readSource, so it must stay in place and unchanged until the library
  // asks for the next block.
  std::array<std::byte, kBlock> block;
  Limits limits;
  int64_t entries = 0;
  // Starts again at 0 with each entry, while totalBytes runs on over the whole archive.
  int64_t entryBytes = 0;
  int64_t totalBytes = 0;
  bool inEntry = false;

  ~State() {
    if (handle != nullptr) archive_read_free(handle);
  }

  static la_ssize_t readSource(struct archive* handle, void* self, const void** buffer) {
    auto* state = static_cast<State*>(self);
    auto got = state->source->Read(state->block);
    if (!got) {
      state->sourceError = got.error();
      // Passed through "%s" so that a percent sign in the text is not taken as a format.
      archive_set_error(handle, EIO, "%s", got.error().Text().c_str());
      return -1;
    }
    *buffer = state->block.data();
    // A count of 0 tells the library that the input has ended.
    return static_cast<la_ssize_t>(*got);
  }

  static Result<std::unique_ptr<State>> prepared(Format format, Limits limits) {
    auto state = std::make_unique<State>();
    state->limits = limits;
    state->handle = archive_read_new();
    if (state->handle == nullptr) return Fail("archive: out of memory");
    archive_read_support_filter_none(state->handle);
    // Filters and formats must be chosen before the archive is opened. kTar gets gzip and tar,
    // kZip gets zip alone, kAny gets all three.
    if (format != Format::kZip) {
      archive_read_support_filter_gzip(state->handle);
      archive_read_support_format_tar(state->handle);
    }
    if (format != Format::kTar) archive_read_support_format_zip(state->handle);
    return state;
  }

  Error failure(std::string_view what) {
    // The source's error goes first: the library's version of it would turn a timeout, say, into
    // kCorrupt.
    if (sourceError) return *sourceError;
    return libraryError(handle, what);
  }
};

ArchiveReader::ArchiveReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here because destroying or replacing state_ needs the complete State. A moved-from
// reader holds null, which Next and Read would dereference.
ArchiveReader::~ArchiveReader() = default;
ArchiveReader::ArchiveReader(ArchiveReader&&) noexcept = default;
ArchiveReader& ArchiveReader::operator=(ArchiveReader&&) noexcept = default;

Result<ArchiveReader> ArchiveReader::Open(files::Reader& source, Format format, Limits limits) {
  TRY(auto state, State::prepared(format, limits));
  state->source = &source;
  // Opening already reads, to recognise the data, so the source must be set before this call. The
  // library keeps the State's raw address; moving the unique_ptr afterwards does not move the
  // State.
  if (archive_read_open(state->handle, state.get(), nullptr, State::readSource, nullptr) != ARCHIVE_OK) {
    return Fail(state->failure("open"));
  }
  return ArchiveReader(std::move(state));
}

Result<ArchiveReader> ArchiveReader::OpenFile(const files::Path& path, Format format, Limits limits) {
  // The library opens the name itself, and would wait for good on a named pipe: the file is
  // first opened as every file is (regular files only, never waiting).
  TRY(const files::File regular, files::File::Open(path));
  TRY(auto state, State::prepared(format, limits));
#if defined(_WIN32)
  const int code = archive_read_open_filename_w(state->handle, path.c_str(), kBlock);
#else
  const int code = archive_read_open_filename(state->handle, path.c_str(), kBlock);
#endif
  if (code != ARCHIVE_OK) {
    const int error = archive_errno(state->handle);
    // A missing file gets kNotFound, where failure() would call it kCorrupt.
    if (error == ENOENT) return Fail(kNotFound, "open {}: no such file or directory", files::ToUtf8(path));
    return Fail(state->failure(files::ToUtf8(path)));
  }
  return ArchiveReader(std::move(state));
}

Result<ArchiveReader> ArchiveReader::OpenMemory(std::span<const std::byte> bytes, Format format,
                                                Limits limits) {
  TRY(auto state, State::prepared(format, limits));
  if (archive_read_open_memory(state->handle, bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return Fail(state->failure("open"));
  }
  return ArchiveReader(std::move(state));
}

Result<std::optional<Entry>> ArchiveReader::Next() {
  State& s = *state_;
  struct archive_entry* header = nullptr;
  const int code = archive_read_next_header(s.handle, &header);
  // Cleared before the checks below, so that after the end or a failure Read gives 0.
  s.inEntry = false;
  if (code == ARCHIVE_EOF) return std::optional<Entry>();
  if (code != ARCHIVE_OK && code != ARCHIVE_WARN) return Fail(s.failure("reading an entry"));
  // Counts entries of every type, folders too. With a limit of 2, the third header fails.
  if (++s.entries > s.limits.Entries)
    return Fail(kTooLarge, "archive: more than {} entries", s.limits.Entries);
  s.inEntry = true;
  s.entryBytes = 0;
  Entry entry;
  const char* name = archive_entry_pathname_utf8(header);
  // The UTF-8 form is null when the stored name cannot be converted; the stored bytes are then
  // used as they are.
  if (name == nullptr) name = archive_entry_pathname(header);
  entry.Name = name != nullptr ? name : "";
  entry.Type = typeOf(archive_entry_filetype(header));
  entry.ClaimedSize = archive_entry_size_is_set(header) ? archive_entry_size(header) : -1;
  entry.Mode = static_cast<uint32_t>(archive_entry_perm(header));
  entry.ModifiedUnix = archive_entry_mtime(header);
  if (const char* target = archive_entry_symlink_utf8(header); target != nullptr) entry.LinkTarget = target;
  return std::optional<Entry>(std::move(entry));
}

Result<size_t> ArchiveReader::Read(std::span<std::byte> buffer) {
  State& s = *state_;
  if (!s.inEntry || buffer.empty()) return 0;
  const la_ssize_t got = archive_read_data(s.handle, buffer.data(), buffer.size());
  if (got < 0) return Fail(s.failure("reading content"));
  s.entryBytes += got;
  // Content that Next skips is not counted, since the counts grow only here.
  s.totalBytes += got;
  // The limit itself is still allowed. Bytes of the call that passes it are already in the buffer,
  // but the caller gets the error instead of their count.
  if (s.entryBytes > s.limits.EntryBytes) {
    return Fail(kTooLarge, "archive: an entry of more than {} bytes", s.limits.EntryBytes);
  }
  if (s.totalBytes > s.limits.TotalBytes) {
    return Fail(kTooLarge, "archive: more than {} bytes in all", s.limits.TotalBytes);
  }
  return static_cast<size_t>(got);
}

Result<std::string> ArchiveReader::ReadEntry() { return files::ReadAll(*this); }

}  // namespace tarvik::archive
