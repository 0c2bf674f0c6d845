#include "model/base/listing.h"

#include <limits>
#include <unordered_map>

#include "foundation/crypto/sha256.h"
#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/files/walk.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "model/base/patterns.h"

namespace tarvik::base {

namespace {

struct ListingFile {
  Files Listing;
  static constexpr auto Fields(auto& f) { return f("files", &ListingFile::Listing); }
};

// One space a level, "<", ">" and "&" escaped, a final line feed.
constexpr json::WriteOptions kListingForm{.Indent = 1, .FinalNewline = true, .EscapeHtml = true};

// One hasher and one large buffer for a whole scan or check: a base holds thousands of small
// files, and a fresh digest context and buffer for each would cost more than hashing them.
class FileHasher {
 public:
  FileHasher() : buffer_(kBufferSize) {}

  // Stops once more than `limit` bytes came: the size then tells that the file is not the one
  // expected, without reading what may not end.
  Result<StreamHash> operator()(files::Reader& stream, int64_t limit = std::numeric_limits<int64_t>::max()) {
    int64_t size = 0;
    for (;;) {
      TRY(const size_t got, stream.Read(buffer_));
      if (got == 0) break;
      hash_.Update(std::span(buffer_).first(got));
      size += static_cast<int64_t>(got);
      if (size > limit) break;
    }
    return StreamHash{text::Hex(hash_.Finish()), size};
  }

 private:
  static constexpr size_t kBufferSize = size_t{1} << 20;
  crypto::Sha256 hash_;
  std::vector<std::byte> buffer_;
};

}  // namespace

Result<StreamHash> HashOf(files::Reader& stream) {
  TRY(const crypto::StreamDigest digest, crypto::Sha256Of(stream));
  return StreamHash{text::Hex(digest.Digest), digest.Size};
}

Result<Files> ReadFiles(const files::Path& file) {
  TRY(const std::string bytes, files::Read(file, files::kDataCap).transform_error(Wrap("base")));
  const std::string context = fmt::format("base: {}", kListingFile);
  TRY(ListingFile decoded, json::Decode<ListingFile>(bytes, {.Strict = true}).transform_error(Wrap(context)));
  for (const auto& [path, entry] : decoded.Listing) {
    TRY_VOID(CheckPath(path).transform_error(Wrap(context)));
    if (!IsSha256(entry.SHA256) || entry.Size < 0) return Fail("{}: {}: bad entry", context, path);
  }
  return std::move(decoded.Listing);
}

Result<Files> Scan(const files::Path& folder) {
  Files found;
  FileHasher hasher;
  TRY_VOID(files::Walk(folder, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
    if (RepositoryFile(entry.Relative)) return files::WalkStep::kSkipFolder;
    if (entry.Type == files::FileType::kLink) return Fail("base: {} is a symbolic link", entry.Relative);
    if (entry.Type != files::FileType::kFolder && Listed(entry.Relative)) {
      TRY(files::File file, files::File::Open(entry.Full));
      TRY(const StreamHash hash, hasher(file));
      // The walk comes nearly in byte order (it differs only where "/" meets "-" or "."), so the
      // end is almost always the right place.
      found.emplace_hint(found.end(), entry.Relative, Entry{hash.SHA256, hash.Size, false});
    }
    return files::WalkStep::kContinue;
  }));
  return found;
}

Result<std::string> Encode(const Files& listing) { return json::Encode(ListingFile{listing}, kListingForm); }

Result<void> Write(const Files& listing, const files::Path& folder) {
  TRY(const std::string bytes, Encode(listing));
  return files::WriteInPlace(folder / files::FromUtf8(kListingFile), bytes, files::kFileMode);
}

std::string Hash(const Files& listing, const PathFilter& filter) {
  crypto::Sha256 hash;
  for (const auto& [path, entry] : listing) {
    if (filter(path)) hash.Update(fmt::format("{} {} {}\n", path, entry.SHA256, entry.Size));
  }
  return text::Hex(hash.Finish());
}

Result<void> Check(const Files& listing, const files::Path& folder, const PathFilter& filter) {
  FileHasher hasher;
  for (const auto& [path, entry] : listing) {
    if (!filter(path)) continue;
    // Confined: a listed name or a link inside the base cannot lead the check out of it.
    TRY(files::File file, files::OpenBeneath(folder, path).transform_error(Wrap("base")));
    // The listed size is known before reading: a file of another size is not read at all.
    TRY(const files::FileInfo info, file.Info().transform_error(Wrap("base")));
    bool same = info.Size == entry.Size;
    if (same) {
      TRY(const StreamHash hash, hasher(file, entry.Size).transform_error(Wrap("base")));
      same = hash.SHA256 == entry.SHA256 && hash.Size == entry.Size;
    }
    if (!same) return Fail("base: {} changed since the base was made (vexal validate tells all)", path);
  }
  return {};
}

std::vector<std::string> Verify(const Files& listing, const files::Path& folder) {
  auto scanned = Scan(folder);
  if (!scanned) return {scanned.error().Text()};
  std::vector<std::string> problems;
  for (const auto& [path, entry] : listing) {
    auto found = scanned->find(path);
    if (found == scanned->end()) {
      problems.push_back("missing: " + path);
    } else if (found->second.SHA256 != entry.SHA256 || found->second.Size != entry.Size) {
      problems.push_back("changed: " + path);
    }
  }
  for (const auto& [path, entry] : *scanned) {
    if (!listing.contains(path)) problems.push_back("not listed: " + path);
  }
  return problems;
}

Files Relist(const Files& old, const Files& fresh) {
  // For each content: true when some old entry of it was made by hand.
  std::unordered_map<std::string, bool> handByContent;
  for (const auto& [path, entry] : old)
    handByContent[entry.SHA256] = handByContent[entry.SHA256] || entry.Hand;
  Files result;
  for (const auto& [path, entry] : fresh) {
    bool hand = true;
    if (auto same = old.find(path); same != old.end()) {
      hand = same->second.Hand;
    } else if (auto known = handByContent.find(entry.SHA256); known != handByContent.end()) {
      hand = known->second;
    }
    result[path] = Entry{entry.SHA256, entry.Size, hand};
  }
  return result;
}

}  // namespace tarvik::base
