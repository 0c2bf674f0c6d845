#include "model/base/listing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <limits>
#include <optional>
#include <unordered_map>

#include "foundation/crypto/sha256.h"
#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/files/walk.h"
#include "foundation/json/json.h"
#include "foundation/tasks/several.h"
#include "foundation/text/encoding.h"
#include "foundation/text/utf8.h"
#include "model/base/patterns.h"
#include "model/content/folder.h"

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

// The listing exactly as Encode writes it, read without the generic decoder: a base's listing
// names thousands of files and is read and written again on every editor write. Anything that
// departs from that form (other spacing, escapes in a path, keys out of order, a "hand": false)
// gives nothing, and the generic decoder reads it instead; what this accepts, that would read
// the same.
std::optional<Files> readCanonical(std::string_view text) {
  size_t at = 0;
  const auto take = [&](std::string_view literal) {
    if (text.substr(at, literal.size()) != literal) return false;
    at += literal.size();
    return true;
  };
  const auto quoted = [&](std::string_view& out) {
    if (!take("\"")) return false;
    const size_t start = at;
    while (at < text.size() && text[at] != '"') {
      const auto c = static_cast<unsigned char>(text[at]);
      if (c < 0x20 || c == '\\') return false;
      ++at;
    }
    if (at >= text.size()) return false;
    out = text.substr(start, at - start);
    ++at;
    return text::IsValidUtf8(out);
  };
  Files files;
  if (take("{\n \"files\": {}\n}\n"))
    return at == text.size() ? std::optional<Files>(std::move(files)) : std::nullopt;
  if (!take("{\n \"files\": {\n")) return std::nullopt;
  for (bool first = true;; first = false) {
    if (!first && !take(",\n")) break;
    std::string_view path, sha;
    if (!take("  ") || !quoted(path) || !take(": {\n   \"sha256\": ") || !quoted(sha) ||
        !take(",\n   \"size\": ")) {
      return std::nullopt;
    }
    const size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    int64_t size = 0;
    const auto [end, error] = std::from_chars(text.data() + digits, text.data() + at, size);
    if (at == digits || error != std::errc() || end != text.data() + at ||
        (text[digits] == '0' && at - digits > 1)) {
      return std::nullopt;
    }
    const bool hand = take(",\n   \"hand\": true");
    if (!take("\n  }")) return std::nullopt;
    if (!files.empty() && !(files.rbegin()->first < path)) return std::nullopt;
    files.emplace_hint(files.end(), std::string(path), Entry{std::string(sha), size, hand});
  }
  if (!take("\n }\n}\n") || at != text.size()) return std::nullopt;
  return files;
}

// Encode's form written directly, for a listing whose texts need no escape: the generic writer
// would first copy the whole listing into its record.
bool plainText(std::string_view text) {
  static constexpr auto kPlain = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x7f; ++c) table[static_cast<size_t>(c)] = true;
    for (const char c : std::string_view("\"\\<>&")) table[static_cast<unsigned char>(c)] = false;
    return table;
  }();
  bool plain = true;
  for (const char c : text) plain &= kPlain[static_cast<unsigned char>(c)];
  return plain;
}

std::optional<std::string> writeCanonical(const Files& listing) {
  if (listing.empty()) return std::string("{\n \"files\": {}\n}\n");
  std::string out = "{\n \"files\": {\n";
  out.reserve(listing.size() * 128);
  bool first = true;
  for (const auto& [path, entry] : listing) {
    if (!plainText(path) || !plainText(entry.SHA256)) return std::nullopt;
    if (!first) out += ",\n";
    first = false;
    out += "  \"";
    out += path;
    out += "\": {\n   \"sha256\": \"";
    out += entry.SHA256;
    out += "\",\n   \"size\": ";
    out += std::to_string(entry.Size);
    if (entry.Hand) out += ",\n   \"hand\": true";
    out += "\n  }";
  }
  out += "\n }\n}\n";
  return out;
}

}  // namespace

Result<StreamHash> HashOf(files::Reader& stream) {
  TRY(const crypto::StreamDigest digest, crypto::Sha256Of(stream));
  return StreamHash{text::Hex(digest.Digest), digest.Size};
}

Result<Files> ReadFiles(const files::Path& file) {
  TRY(const std::string bytes, files::ReadInFolder(file, files::kDataCap).transform_error(Wrap("base")));
  const std::string context = fmt::format("base: {}", kListingFile);
  ListingFile decoded;
  if (auto canonical = readCanonical(bytes)) {
    decoded.Listing = std::move(*canonical);
  } else {
    // A listing in any other form is parsed whole first: its values are held to one data
    // file's budget, as the content's own JSON files are.
    TRY(decoded, json::Decode<ListingFile>(bytes, {.Strict = true, .MaxDecoded = content::Budget{}.JsonFile})
                     .transform_error(Wrap(context)));
  }
  for (const auto& [path, entry] : decoded.Listing) {
    TRY_VOID(CheckPath(path).transform_error(Wrap(context)));
    if (!IsSha256(entry.SHA256) || entry.Size < 0) return Fail("{}: {}: bad entry", context, path);
  }
  return std::move(decoded.Listing);
}

Result<Files> Scan(const files::Path& folder, const Files& known) {
  struct ToHash {
    std::string relative;
    files::Path full;
  };
  std::vector<ToHash> listed;
  const Result<void> walked =
      files::Walk(folder, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
        if (RepositoryFile(entry.Relative)) return files::WalkStep::kSkipFolder;
        if (entry.Type == files::FileType::kLink) return Fail("base: {} is a symbolic link", entry.Relative);
        if (entry.Type != files::FileType::kFolder && Listed(entry.Relative))
          listed.push_back({entry.Relative, entry.Full});
        return files::WalkStep::kContinue;
      });

  // Hashing is nearly all of a scan's work: a few threads share it, each with its own hasher.
  std::vector<StreamHash> hashes(listed.size());
  std::vector<std::optional<Error>> failures(listed.size());
  std::vector<size_t> unknown;
  for (size_t i = 0; i < listed.size(); ++i) {
    if (const auto entry = known.find(listed[i].relative); entry != known.end()) {
      hashes[i] = StreamHash{entry->second.SHA256, entry->second.Size};
    } else {
      unknown.push_back(i);
    }
  }
  std::atomic<size_t> next{0};
  const auto hashSome = [&] {
    FileHasher hasher;
    for (size_t at; (at = next.fetch_add(1)) < unknown.size();) {
      const size_t i = unknown[at];
      auto hash = files::File::Open(listed[i].full).and_then([&](files::File file) { return hasher(file); });
      if (hash) {
        hashes[i] = std::move(*hash);
      } else {
        failures[i] = std::move(hash).error();
      }
    }
  };
  if (!unknown.empty()) tasks::OnSeveral(unknown.size(), 64, hashSome);

  // The first failure in the walk's order, as a scan that stops there would give it.
  Files found;
  for (size_t i = 0; i < listed.size(); ++i) {
    if (failures[i]) return Fail(std::move(*failures[i]));
    // The walk comes nearly in byte order (it differs only where "/" meets "-" or "."), so the
    // end is almost always the right place.
    found.emplace_hint(found.end(), std::move(listed[i].relative),
                       Entry{std::move(hashes[i].SHA256), hashes[i].Size, false});
  }
  TRY_VOID(walked);
  return found;
}

Result<std::string> Encode(const Files& listing) {
  if (auto written = writeCanonical(listing)) return std::move(*written);
  return json::Encode(ListingFile{listing}, kListingForm);
}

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
  return Compare(listing, *scanned);
}

std::vector<std::string> Compare(const Files& listing, const Files& scanned) {
  std::vector<std::string> problems;
  for (const auto& [path, entry] : listing) {
    auto found = scanned.find(path);
    if (found == scanned.end()) {
      problems.push_back("missing: " + path);
    } else if (found->second.SHA256 != entry.SHA256 || found->second.Size != entry.Size) {
      problems.push_back("changed: " + path);
    }
  }
  for (const auto& [path, entry] : scanned) {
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
