// Reading tar (plain or gzip-compressed) and zip archives entry by entry, bounded: the caller
// sets how many entries and bytes it accepts, and sizes that headers claim are only reported,
// never trusted for allocating. Entry names come as the archive holds them; put them on disk
// only through files::SafeJoin.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "foundation/archive/deflate.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"

namespace tarvik::archive {

enum class Format { kTar, kZip, kAny };  // kTar also takes a gzip-compressed tar
enum class EntryType { kFile, kFolder, kLink, kOther };

struct Entry {
  std::string Name;  // as stored: "/"-separated, maybe "./a", maybe hostile
  EntryType Type = EntryType::kOther;
  int64_t ClaimedSize = -1;  // what the header says; -1 when it says nothing
  uint32_t Mode = 0;         // permission bits
  int64_t ModifiedUnix = 0;
  std::string LinkTarget;  // for links
};

struct Limits {
  int64_t Entries = 100'000;
  int64_t EntryBytes = std::numeric_limits<int64_t>::max();
  int64_t TotalBytes = std::numeric_limits<int64_t>::max();
};

class ArchiveReader final : public files::Reader {
 public:
  ~ArchiveReader() override;
  ArchiveReader(ArchiveReader&&) noexcept;
  ArchiveReader& operator=(ArchiveReader&&) noexcept;

  // Streams from the source, which must outlive the reader. Zip files whose entries carry their
  // sizes only in the central directory at the end need OpenMemory.
  static Result<ArchiveReader> Open(files::Reader& source, Format format, Limits limits);
  // Reads a file on disk, seeking where the format wants to; every zip can be read so.
  static Result<ArchiveReader> OpenFile(const files::Path& path, Format format, Limits limits);
  // Reads from bytes in memory, which must outlive the reader; every zip can be read so.
  static Result<ArchiveReader> OpenMemory(std::span<const std::byte> bytes, Format format, Limits limits);

  // The next entry, or none at the end. Content of the entry before that is skipped.
  Result<std::optional<Entry>> Next();
  // The current entry's content, in pieces; 0 at its end. Past a limit, kTooLarge.
  Result<size_t> Read(std::span<std::byte> buffer) override;
  // The rest of the current entry's content.
  Result<std::string> ReadEntry();

 private:
  struct State;
  explicit ArchiveReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tarvik::archive
