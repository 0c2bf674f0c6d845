/*
 * Reads a pack, a plain tar whose first entry is pack.json, and checks it against that manifest.
 * Open goes through the whole archive once: small records are held and decoded into the Pack,
 * while sheets are only hashed as they stream past and are not kept. The sums then have to agree
 * with the count and content hash in the manifest. Pack::Sheets goes back to the file when the
 * sheets themselves are wanted. ReadManifest and ReadThumb fetch one record without that full
 * check, and both rely on the records standing ahead of the sheets.
 */
#include "model/packs/pack.h"

#include <fmt/format.h>

#include <optional>
#include <thread>

#include "foundation/archive/archive.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/json/budget.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "foundation/text/quote.h"
#include "model/packs/piped_hash.h"

namespace tarvik::packs {
namespace {

constexpr std::string_view kManifestName = "pack.json";
constexpr std::string_view kSheetsPrefix = "hojas/";
constexpr std::string_view kPrefabsPrefix = "prefabs/";
constexpr std::string_view kNumbersPrefix = "numeros/";
constexpr std::string_view kJsonSuffix = ".json";
constexpr std::string_view kThumbName = "miniatura.png";

// A gzip stream is a tar the archive reader would inflate; a pack is plain tar only.
Result<bool> isCompressed(const files::Path& path) {
  TRY(files::File file, files::File::Open(path));
  std::array<std::byte, 2> magic{};
  TRY(const size_t got, files::ReadFull(file, magic));
  // A file shorter than two bytes counts as not compressed and is left for the tar reader to
  // judge.
  return got == 2 && magic[0] == std::byte{0x1f} && magic[1] == std::byte{0x8b};
}

Result<archive::ArchiveReader> openTar(const files::Path& path) {
  return archive::ArchiveReader::OpenFile(path, archive::Format::kTar, archive::Limits{});
}

bool cleanName(const archive::Entry& entry) {
  const std::string_view name = entry.Name;
  return entry.Type == archive::EntryType::kFile && !name.empty() && files::CleanSlash(name) == name &&
         !name.starts_with('/') && !name.starts_with("..");
}

// Reads entry after entry, each checked on kind and name before `visit` sees it.
template <class Visit>
Result<void> walk(const files::Path& path, Visit&& visit) {
  TRY(auto reader, openTar(path));
  for (;;) {
    TRY(const std::optional<archive::Entry> entry, reader.Next());
    if (!entry) return {};
    if (!cleanName(*entry))
      return Fail("{}: un pack solo tiene archivos con rutas limpias", text::Q{entry->Name});
    // The reader stands at this entry's data only during the call, so visit must take what it
    // wants before returning. It may also leave the data unread, as Pack::Sheets does for entries
    // that are not sheets.
    TRY_VOID(visit(*entry, reader));
  }
}

std::string hexSum(std::string_view bytes) { return text::Hex(crypto::Sha256Of(bytes)); }

template <class T>
Result<void> decodeEntry(std::string_view name, std::string_view bytes, T& into) {
  return json::DecodeInto(bytes, into, {.MaxDecoded = json::kFileBudget})
      .transform_error(Wrap(std::string(name)));
}

// Files one entry of a pack by its name.
Result<void> take(Pack& pack, std::string_view name, std::string bytes) {
  if (name == kManifestName) return decodeEntry(name, bytes, pack.Manifest);
  if (name == "assets.json") return decodeEntry(name, bytes, pack.Assets);
  if (name == "terreno.json") return decodeEntry(name, bytes, pack.Terrain);
  if (name == "fichas.json") return decodeEntry(name, bytes, pack.Fichas);
  if (name == kThumbName) {
    pack.Thumb = std::move(bytes);
    return {};
  }
  if (name.starts_with(kPrefabsPrefix)) {
    // Prefabs stays absent unless the archive has such an entry. The bytes are stored undecoded
    // under the full name, prefix included.
    if (!pack.Prefabs) pack.Prefabs.emplace();
    (*pack.Prefabs)[std::string(name)] = std::move(bytes);
    return {};
  }
  if (name.starts_with(kNumbersPrefix) && name.ends_with(kJsonSuffix)) {
    // The set is named by what lies between prefix and suffix: "numeros/abc.json" has 16
    // characters, less 8 and 5 leaves the 3 of "abc".
    const std::string set(
        name.substr(kNumbersPrefix.size(), name.size() - kNumbersPrefix.size() - kJsonSuffix.size()));
    Numbers numbers;
    TRY_VOID(decodeEntry(name, bytes, numbers));
    pack.Numbers[set] = std::move(numbers);
    return {};
  }
  // Unknown names are an error rather than skipped, so a new kind of entry must be added above
  // before packs can carry it.
  return Fail("{}: un archivo que un pack no tiene", name);
}

// An entry read whole, filed into the pack once the reading is over or beside it.
struct Held {
  // Lets failures found on the decoder thread, after it or during the walk be compared by archive
  // position.
  size_t at = 0;  // its place in the archive
  std::string name, bytes;
};
struct Failure {
  size_t at = 0;
  Error error;
};

// Files the entries in order; the first that fails stops it.
std::optional<Failure> takeAll(Pack& pack, std::vector<Held>& held) {
  for (Held& h : held) {
    Result<void> taken = take(pack, h.name, std::move(h.bytes));
    if (!taken.has_value()) return Failure{h.at, std::move(taken).error()};
  }
  return std::nullopt;
}

// Walks the archive once, sharing the work between this thread, which reads, a decoder thread for
// the early records and the hasher for the sheets. Results come together only after the walk, in a
// fixed order: join the decoder, settle which failure to tell, finish the hashes, then compare
// with the manifest.
Result<Pack> openChecked(const files::Path& path) {
  Pack pack;
  pack.Path = path;
  std::vector<EntrySum> sums;
  std::vector<size_t> sheetSums;  // where each sheet's line stands among the sums
  PipedHash hasher;               // sheets are hashed as they stream by, beside the reading
  // The records before the first sheet are decoded beside the sheets' reading, the later ones
  // after it; either way a failure is told in archive order, as if each entry were filed at once.
  std::vector<Held> early, late;
  std::optional<Failure> earlyFailure;
  std::jthread decoder;
  size_t next = 0;
  std::optional<size_t> failedAt;
  Result<void> walked = walk(path, [&](const archive::Entry& entry, archive::ArchiveReader& reader) {
    const size_t at = next++;
    Result<void> done = [&]() -> Result<void> {
      const std::string& name = entry.Name;
      if (at == 0 && name != kManifestName) return Fail("no empieza con {}: no es un pack", kManifestName);
      // A later manifest would stand outside the content hash yet replace the one it covers.
      if (at != 0 && name == kManifestName) return Fail("{}: un archivo que un pack no tiene", name);
      if (name.starts_with(kSheetsPrefix)) {
        // The first sheet starts the decoder. From then on early and pack belong to that thread:
        // later records go to late, and the walk touches neither until the join.
        if (!decoder.joinable()) decoder = std::jthread([&] { earlyFailure = takeAll(pack, early); });
        int64_t size = 0;
        for (;;) {
          TRY(const size_t got, reader.Read(hasher.Next()));
          if (got == 0) break;
          hasher.Push(got);
          size += static_cast<int64_t>(got);
        }
        hasher.End();
        // The sheet's hash is not known yet, so its line is added with an empty one and its index
        // remembered. This keeps the sums in archive order.
        sheetSums.push_back(sums.size());
        sums.push_back({name, size, {}});
        return {};
      }
      // The claimed size is tested before any data is read, and the reading below has the same
      // limit of its own.
      if (entry.ClaimedSize > kMaxEntryBytes) return Fail("{}: demasiado grande", name);
      TRY(std::string bytes, files::ReadAll(reader, kMaxEntryBytes).transform_error(Wrap(name)));
      // The manifest is decoded at once, before a decoder can be running, and gets no line in the
      // sums, since it carries the hash computed from them.
      if (at == 0) return take(pack, name, std::move(bytes));
      sums.push_back({name, static_cast<int64_t>(bytes.size()), hexSum(bytes)});
      (decoder.joinable() ? late : early).push_back({at, name, std::move(bytes)});
      return {};
    }();
    if (!done.has_value()) failedAt = at;
    return done;
  });
  // Nothing may read earlyFailure or go on filling pack before this join. Without a sheet no
  // thread was started, and the early records are filed here instead.
  if (decoder.joinable()) {
    decoder.join();
  } else {
    earlyFailure = takeAll(pack, early);
  }
  // Records in late stand after those in early, so they are filed only when the early ones
  // succeeded.
  std::optional<Failure> failure = earlyFailure ? std::move(earlyFailure) : takeAll(pack, late);
  // A walk that failed outside the inner function, on a bad name for instance, left failedAt
  // unset; next is then the position of the entry it stopped at. The walk's error is told only if
  // no held record fails before that position.
  if (!walked.has_value() && (!failure || failedAt.value_or(next) < failure->at))
    failure = Failure{failedAt.value_or(next), std::move(walked).error()};
  if (failure) return Fail(failure->error.Wrap(files::SlashText(path)));
  pack.SheetSums = hasher.Finish();
  // The hasher returns its sums in the order the sheets were read, the same order in which
  // sheetSums was filled.
  for (size_t i = 0; i < sheetSums.size(); ++i) sums[sheetSums[i]].Hex = pack.SheetSums[i];
  if (pack.Manifest.Format != kFormat)
    return Fail("{}: no es un pack de este formato", files::SlashText(path));
  if (std::ssize(pack.SheetSums) != pack.Manifest.Hojas) {
    return Fail("{}: tiene {} hojas y su manifiesto dice {}", files::SlashText(path), pack.SheetSums.size(),
                pack.Manifest.Hojas);
  }
  if (ContentHash(sums) != pack.Manifest.Contenido) {
    return Fail("{}: su contenido no es el que dice su manifiesto: está roto", files::SlashText(path));
  }
  return pack;
}

}  // namespace

// Each entry adds its name, a zero byte, its size in decimal, a zero byte, its hex sum and a
// newline. The separators keep name "a" with size 12 apart from name "a1" with size 2. The result
// depends on the order of the sums, and any change to this layout would stop existing packs from
// matching their manifests.
std::string ContentHash(const std::vector<EntrySum>& sums) {
  crypto::Sha256 hash;
  for (const EntrySum& sum : sums) {
    hash.Update(sum.Name);
    // The length is given because a view made from the bare literal would end at the zero byte and
    // be empty.
    hash.Update(std::string_view("\0", 1));
    hash.Update(fmt::format("{}", sum.Size));
    hash.Update(std::string_view("\0", 1));
    hash.Update(sum.Hex);
    hash.Update("\n");
  }
  return text::Hex(hash.Finish());
}

Result<Pack> Open(const files::Path& path) {
  TRY(const bool compressed, isCompressed(path));
  if (compressed) {
    return Fail("{}: no empieza con {}: no es un pack", files::SlashText(path), kManifestName);
  }
  return openChecked(path);
}

namespace {

// The octal number of a header field, or none.
std::optional<int64_t> octal(std::string_view field) {
  int64_t value = 0;
  bool digits = false;
  for (const char c : field) {
    // Spaces and zero bytes are skipped ahead of the digits and end the number after them.
    if (c == '\0' || c == ' ') {
      if (digits) break;
      continue;
    }
    // The bound is tested before multiplying, so value stays below 2^44 and cannot overflow
    // however long the field is.
    if (c < '0' || c > '7' || value > (int64_t{1} << 40)) return std::nullopt;
    value = value * 8 + (c - '0');
    digits = true;
  }
  return digits ? std::optional<int64_t>(value) : std::nullopt;
}

// The size of the first entry when it is a plain ustar header of a file named pack.json; any
// other first header (extended or long-name records among them) is left to the archive reader.
std::optional<int64_t> plainManifestHeader(std::string_view head) {
  if (head.size() < 512) return std::nullopt;
  const std::string_view header = head.substr(0, 512);
  // A tar checksum is the sum of the header's bytes with its own eight, at 148 to 155, counted as
  // spaces.
  uint32_t sum = 0;
  for (size_t i = 0; i < header.size(); ++i)
    sum += i >= 148 && i < 156 ? ' ' : static_cast<unsigned char>(header[i]);
  const std::optional<int64_t> stored = octal(header.substr(148, 8));
  const char type = header[156];
  if (!stored || *stored != sum || (type != '0' && type != '\0') || header.substr(257, 5) != "ustar" ||
      header[345] != '\0' ||
      header.substr(0, 100).substr(0, header.substr(0, 100).find('\0')) != kManifestName) {
    return std::nullopt;
  }
  // An unreadable size also gives none, which sends ReadManifest to the archive reader.
  return octal(header.substr(124, 12));
}

Result<Manifest> decodeManifest(std::string_view where, std::string_view bytes) {
  Manifest manifest;
  TRY_VOID(json::DecodeInto(bytes, manifest, {.AllowTrailing = true, .MaxDecoded = json::kFileBudget})
               .transform_error(Wrap(fmt::format("{}: {}", where, kManifestName))));
  if (manifest.Format != kFormat) {
    return Fail("{}: es un pack del formato {} y este lee el {}", where, manifest.Format, kFormat);
  }
  return manifest;
}

}  // namespace

// Tries a short way first: when the file opens with a plain header for pack.json, the manifest is
// taken straight from the bytes after it. Other beginnings go through the archive reader. Both
// ways end in decodeManifest, which checks the format; the rest of the pack is not verified.
Result<Manifest> ReadManifest(const files::Path& path) {
  const std::string where = files::SlashText(path);
  TRY(files::File file, files::File::Open(path));
  std::string head(4096, '\0');
  TRY(const size_t got,
      files::ReadFull(file, std::as_writable_bytes(std::span(head))).transform_error(Wrap(where)));
  head.resize(got);
  if (head.size() >= 2 && head[0] == '\x1f' && head[1] == '\x8b') {
    return Fail("{}: no empieza con {}: no es un pack", where, kManifestName);
  }
  if (const std::optional<int64_t> size = plainManifestHeader(head); size && *size <= kMaxEntryBytes) {
    // The head holds up to 3584 bytes after the 512 of the header. For a manifest of 5000 bytes,
    // the other 1416 are read on from where the file stands.
    std::string bytes = head.substr(512, static_cast<size_t>(*size));
    if (std::ssize(bytes) < *size) {
      std::string rest(static_cast<size_t>(*size) - bytes.size(), '\0');
      TRY(const size_t more,
          files::ReadFull(file, std::as_writable_bytes(std::span(rest))).transform_error(Wrap(where)));
      if (more != rest.size()) return Fail("{}: no empieza con {}: no es un pack", where, kManifestName);
      bytes += rest;
    }
    return decodeManifest(where, bytes);
  }
  // The archive is opened anew from its path, since file has already moved past the head.
  TRY(auto reader, openTar(path));
  TRY(const std::optional<archive::Entry> entry, reader.Next().transform_error(Wrap(where)));
  if (!entry || entry->Name != kManifestName || entry->ClaimedSize > kMaxEntryBytes) {
    return Fail("{}: no empieza con {}: no es un pack", where, kManifestName);
  }
  TRY(const std::string bytes, files::ReadAll(reader, kMaxEntryBytes).transform_error(Wrap(where)));
  return decodeManifest(where, bytes);
}

// An empty string means there is no thumbnail ahead of the first sheet or that it claims more than
// kMaxThumbBytes; neither is an error. Stopping at the first sheet spares reading through the bulk
// of the pack.
Result<std::string> ReadThumb(const files::Path& path) {
  const std::string where = files::SlashText(path);
  TRY(auto reader, openTar(path));
  for (;;) {
    TRY(const std::optional<archive::Entry> entry, reader.Next().transform_error(Wrap(where)));
    if (!entry || entry->Name.starts_with(kSheetsPrefix)) return std::string();
    if (entry->Name != kThumbName) continue;
    if (entry->ClaimedSize > kMaxThumbBytes) return std::string();
    return files::ReadAll(reader, kMaxThumbBytes).transform_error(Wrap(where));
  }
}

// Reads the file at Path again, so it must still be there and be the pack that was opened. Sheets
// are numbered from 1 in archive order, which makes sheet n the one hashed in SheetSums[n - 1]. An
// error from visit ends the walk and is returned.
Result<void> Pack::Sheets(const std::function<Result<void>(int64_t, files::Reader&)>& visit) const {
  int64_t number = 0;
  return walk(Path, [&](const archive::Entry& entry, archive::ArchiveReader& reader) -> Result<void> {
    if (!entry.Name.starts_with(kSheetsPrefix)) return {};
    return visit(++number, reader);
  });
}

}  // namespace tarvik::packs
