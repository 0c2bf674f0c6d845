/*
 * Fetches an archive into a cache keyed by its SHA-256, and unpacks zip archives under limits.
 * Download returns a cached file at once; otherwise it streams the response through Body into a
 * temporary file, hashing as it goes, and renames the file only when size and digest are right.
 * Unzip reads the archive twice: checkEntries goes over all the entries before anything is
 * written, then a second reader unpacks them. The second pass relies on the first, so the archive
 * must not change in between.
 */
#include "online/resource/archives.h"

#include <vector>

#include "foundation/archive/archive.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/devices.h"
#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/text/quote.h"
#include "foundation/text/times.h"
#include "online/resource/stall.h"

namespace tarvik::resource {

namespace {

// The body of a response as a reader that feeds the stall watch.
class Body final : public files::Reader {
 public:
  Body(http::Response& response, Watching& watching) : response_(response), watching_(watching) {}
  Result<size_t> Read(std::span<std::byte> buffer) override {
    auto got = response_.Read(std::span(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()));
    // The end of the stream becomes a count of zero, which is how a files::Reader reports it;
    // other errors pass through.
    if (!got) return got.error().Is(kEndOfStream) ? Result<size_t>(size_t(0)) : got;
    // Only real bytes count as progress, so empty reads cannot keep a stalled download alive.
    if (*got > 0) watching_.Touch();
    return got;
  }

 private:
  http::Response& response_;
  Watching& watching_;
};

// Removes the temporaries that downloads of a process ended on the way left in the archive cache:
// a live one is written to at least once a stall limit, so one untouched for an hour is nobody's.
// Each may hold up to an archive's limit, and nothing else ever removes them.
void removeAbandonedDownloads(const files::Path& cacheDir) {
  const int64_t before = clock::SystemWall().Now().UnixNanos - 60 * clock::kMinute;
  const auto folders = files::ListInfo(cacheDir);
  // Cleaning is best effort: a folder that cannot be listed, such as a cache not created yet, is
  // skipped and the download goes on.
  if (!folders) return;
  for (const files::Listed& folder : *folders) {
    if (folder.Info.Type != files::FileType::kFolder) continue;
    const files::Path path = cacheDir / files::FromUtf8(folder.Name);
    const auto inside = files::ListInfo(path);
    if (!inside) continue;
    for (const files::Listed& entry : *inside) {
      if (entry.Info.Type == files::FileType::kFile && files::MadeFrom(entry.Name, kDownloadPattern) &&
          entry.Info.ModifiedUnixNanos < before) {
        (void)files::Remove(path / files::FromUtf8(entry.Name));
      }
    }
  }
}

}  // namespace

Result<files::Path> Download(const tasks::StopToken& stop, http::Client& client, std::string_view address,
                             std::string_view sha256, const files::Path& cacheDir, clock::Nanos stall) {
  const auto hash = CachedName(sha256);
  if (!hash) return Fail("resource: {} is not a SHA-256", text::Quote(sha256));
  const Cache cache{cacheDir};
  files::Path target = cache.Path(*hash);
  // A hit costs no request and no cleaning.
  if (cache.Has(*hash)) return target;
  removeAbandonedDownloads(cacheDir);

  // The request obeys this source alone. It is stopped either by the caller, through onStop, or by
  // the stall watch, through the slot.
  tasks::StopSource cancel;
  const std::stop_callback onStop(stop.Std(), [&cancel] { cancel.Stop(); });
  Watched slot;
  const StallWatch watch(std::span(&slot, 1), stop, stall);
  Watching watching(slot, cancel);
  http::RequestOptions options;
  options.stop = cancel.Token();
  TRY(http::Response response, client.Send(http::Request{.url = std::string(address)}, options));
  if (response.Status() != 200) return Fail("resource: {}: {}", address, response.StatusLine());
  TRY_VOID(files::MakeFolders(target.parent_path()));
  // Created in the target's own folder, so the final rename stays within one directory and the
  // cache never shows a half-written file under its final name.
  TRY(files::TempFile part, files::TempFile::Create(target.parent_path(), kDownloadPattern));
  Body body(response, watching);
  crypto::Sha256 hasher;
  // The extra byte tells an archive of exactly kMaxArchive bytes, which is accepted, from a longer
  // one.
  auto copied = CopyHashed(body, part, &hasher, kMaxArchive + 1);
  // Closed before either result is examined; a copy error takes precedence, and a failed close
  // still prevents the rename.
  auto closed = part.Close();
  if (!copied) {
    // A caller's stop also sets cancel, so it is ruled out first; what remains is a stall.
    TRY_VOID(stop.Check());
    if (cancel.Stopped()) {
      return Fail("resource: the download stopped coming: no data for {}",
                  text::FormatDuration(std::chrono::nanoseconds(stall)));
    }
    return Unexpected(std::move(copied).error());
  }
  TRY_VOID(closed);
  if (*copied > kMaxArchive) return Fail("resource: the archive is too large");
  const crypto::Sha256Digest digest = hasher.Finish();
  if (!std::equal(digest.begin(), digest.end(), std::as_bytes(std::span(*hash)).begin()))
    return Fail(ErrMismatch());
  TRY_VOID(part.Rename(target));
  return target;
}

namespace {

// The entry's name with "\" read as "/", cleaned; none when it is not a local path.
std::optional<std::string> localName(std::string_view stored) {
  std::string name(stored);
  std::ranges::replace(name, '\\', '/');
  // A colon is refused anywhere, which excludes Windows drive prefixes such as "C:x" and alternate
  // data streams.
  if (name.empty() || name.starts_with('/') || name.find(':') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  std::string clean = files::CleanSlash(name);
  // Tested on the cleaned name, where a climb buried in the middle, as in "a/../../b", shows up at
  // the front.
  if (clean == "." || clean == ".." || clean.starts_with("../") || files::NamesDevice(clean))
    return std::nullopt;
  return clean;
}

bool folderEntry(const archive::Entry& entry) {
  // Some zip tools mark a folder only by a trailing slash. Both kinds count, as localName reads
  // them alike.
  return entry.Type == archive::EntryType::kFolder || entry.Name.ends_with('/') || entry.Name.ends_with('\\');
}

// One entry above the maximum, so that checkEntries can meet the extra entry and report it in its
// own words.
archive::Limits unzipLimits() { return {.Entries = kMaxArchiveEntries + 1}; }

Result<void> checkEntries(const files::Path& path) {
  TRY(archive::ArchiveReader reader,
      archive::ArchiveReader::OpenFile(path, archive::Format::kZip, unzipLimits()));
  int64_t count = 0;
  int64_t total = 0;
  while (true) {
    auto next = reader.Next();
    // A reader failure once the maximum has been counted is reported as too many files.
    if (!next && count >= kMaxArchiveEntries) return Fail("resource: the archive has too many files");
    TRY(const auto entry, std::move(next));
    if (!entry) return {};
    if (++count > kMaxArchiveEntries) return Fail("resource: the archive has too many files");
    if (entry->Name.size() > kMaxEntryName) {
      return Fail("resource: the archive names a file of {} bytes, more than {}", entry->Name.size(),
                  kMaxEntryName);
    }
    if (!localName(entry->Name))
      return Fail("resource: the archive places a file at {}", text::Quote(entry->Name));
    if (entry->Type != archive::EntryType::kFile && entry->Type != archive::EntryType::kFolder) {
      return Fail("resource: {} is not a plain file", entry->Name);
    }
    // Compared before it is added: a zip64 entry may claim a size near 2^63.
    const int64_t claimed = std::max<int64_t>(entry->ClaimedSize, 0);
    // total never exceeds kMaxUnpacked, so the subtraction cannot go negative.
    if (claimed > kMaxUnpacked - total) return Fail("resource: the archive unpacks too large");
    total += claimed;
  }
}

Result<void> unpack(archive::ArchiveReader& reader, const archive::Entry& entry, const files::Path& target) {
  TRY_VOID(files::MakeFolders(target.parent_path()));
  TRY(files::FileWriter out, files::FileWriter::Truncate(target, files::Mode{0666}));
  const int64_t declared = std::max<int64_t>(entry.ClaimedSize, 0);
  // Holds the entry to the size that checkEntries added up: one that claims 10 bytes is read up to
  // 11, and reaching 11 fails. Together these bound what the whole archive can write. A negative
  // claim counts as zero, so such an entry must be empty.
  auto copied = CopyHashed(reader, out, nullptr, declared + 1);
  auto closed = out.Close();
  if (!copied) return Unexpected(std::move(copied).error());
  TRY_VOID(closed);
  if (*copied > declared) return Fail("resource: {} is larger than it says", entry.Name);
  return {};
}

}  // namespace

Result<void> Unzip(const files::Path& archive, const files::Path& dest) {
  TRY_VOID(checkEntries(archive));
  TRY(archive::ArchiveReader reader,
      archive::ArchiveReader::OpenFile(archive, archive::Format::kZip, unzipLimits()));
  TRY_VOID(files::MakeFolders(dest));
  while (true) {
    TRY(const auto entry, reader.Next());
    if (!entry) return {};
    // Dereferenced without a test because checkEntries has already refused names for which
    // localName gives nothing.
    TRY(const files::Path target, files::SafeJoin(dest, *localName(entry->Name)));
    if (folderEntry(*entry)) {
      TRY_VOID(files::MakeFolders(target));
      continue;
    }
    // A failure here leaves the entries unpacked so far in dest.
    TRY_VOID(unpack(reader, *entry, target));
  }
}

}  // namespace tarvik::resource
