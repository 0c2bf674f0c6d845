#include "online/resource/manifest.h"

#include <algorithm>

#include "foundation/crypto/sha256.h"
#include "foundation/files/devices.h"
#include "foundation/files/file.h"
#include "foundation/text/quote.h"
#include "foundation/text/unicode.h"

namespace tarvik::resource {

bool Safe(std::string_view path) {
  return path != "." && files::CheckName("safe", path).has_value() && !files::NamesDevice(path);
}

std::string OneFileForm(std::string_view path) {
  std::string out = text::ToUpper(path);
  const auto endElement = [&out](size_t end) {
    size_t kept = end;
    while (kept > 0 && (out[kept - 1] == '.' || out[kept - 1] == ' ')) --kept;
    out.erase(kept, end - kept);
    return kept;
  };
  for (size_t slash = out.find('/'); slash != std::string::npos; slash = out.find('/', slash + 1))
    slash = endElement(slash);
  endElement(out.size());
  return out;
}

namespace {

Result<void> checkMods(const Fetched& out) {
  for (const std::string& mod : out.Mods) {
    const size_t at = mod.find('@');
    if (at == std::string::npos || !Safe(std::string_view(mod).substr(0, at)) || at + 1 == mod.size()) {
      return Fail("resource: the manifest names a mod {}", text::Quote(mod));
    }
  }
  return {};
}

// Sizes are checked as declared; Place then holds the cache to them, and one content may not
// be declared at two sizes (else a large content listed again at size 0 would pass the totals).
Result<void> checkFiles(const Fetched& out) {
  std::map<Hash, uint32_t> sizes;
  int64_t total = 0;
  for (const BaseFile& file : out.Files) {
    if (!Safe(file.Path)) return Fail("resource: the manifest places a file at {}", text::Quote(file.Path));
    if (int64_t(file.Size) > kMaxFile) return Fail("resource: {} is too large", file.Path);
    const auto [known, fresh] = sizes.emplace(file.Hash, file.Size);
    if (!fresh && known->second != file.Size) {
      return Fail("resource: the manifest lists the content of {} at two sizes", text::Quote(file.Path));
    }
    total += file.Size;
  }
  if (total > kMaxBase) return Fail("resource: the base is too large");
  return {};
}

}  // namespace

Result<Fetched> ReadManifest(Conn& conn, Fetched* partial) {
  Fetched local;
  Fetched& out = partial ? *partial : local;
  uint32_t pages = 1;
  for (uint32_t page = 0; page < pages; ++page) {
    TRY_VOID(conn.Send({protocol::GetManifest{.Page = uint16_t(page)}}));
    TRY(protocol::Message message, conn.Receive());
    if (const auto* failure = message.As<protocol::Failure>(); failure && failure->Code == 10)
      return Fail(ErrBusy());
    auto* got = message.As<protocol::Manifest>();
    if (!got) return Fail("resource: {} in place of the manifest", message.Name());
    pages = got->Pages;
    if (pages > kMaxPages) return Fail("resource: the manifest is too long");
    out.Base = std::move(got->Base);
    out.Name = std::move(got->Name);
    out.Licenses = std::move(got->Licenses);
    out.Hash = std::move(got->Hash);
    out.Mods = std::move(got->Mods);
    out.Files.insert(out.Files.end(), got->Files.begin(), got->Files.end());
  }
  TRY_VOID(checkMods(out));
  TRY_VOID(checkFiles(out));
  return partial ? *partial : std::move(local);
}

Result<void> Place(const Cache& cache, const files::Path& dir, std::span<const BaseFile> files,
                   files::Mode mode) {
  for (const BaseFile& file : files) {
    TRY(const files::Path to, files::SafeJoin(dir, file.Path));
    TRY_VOID(files::MakeFolders(to.parent_path()));
    TRY_VOID(PlaceOne(cache, to, file, mode));
  }
  return {};
}

namespace {

// A cached file of another size than its entry's is either listed wrongly or not whole: a crash
// of the system soon after its rename may leave it without the data, and as long as it stands
// it is never fetched again. It goes when its bytes are not its content.
void dropIfBroken(const Cache& cache, files::File source, const Hash& hash) {
  const auto digest = crypto::Sha256Of(source);
  (void)source.Close();
  if (digest &&
      std::equal(digest->Digest.begin(), digest->Digest.end(), std::as_bytes(std::span(hash)).begin()))
    return;
  (void)files::Remove(cache.Path(hash));
}

}  // namespace

// Copied inside the system where it can, the bytes never passing through this process. At most
// one byte beyond the entry's size is read, so a cached file that grows meanwhile is caught
// without copying what may not end.
Result<void> PlaceOne(const Cache& cache, const files::Path& to, const BaseFile& file, files::Mode mode) {
  TRY(files::File source, files::File::Open(cache.Path(file.Hash)));
  TRY(const files::FileInfo info, source.Info());
  if (info.Size != int64_t(file.Size)) {
    dropIfBroken(cache, std::move(source), file.Hash);
    return Fail(ErrMismatch().Wrap(file.Path));
  }
  TRY(files::FileWriter target, files::FileWriter::Truncate(to, mode));
  auto copied = target.CopyFrom(source, int64_t(file.Size) + 1);
  auto closed = target.Close();
  if (!copied) return Unexpected(std::move(copied).error());
  if (*copied != int64_t(file.Size)) return Fail(ErrMismatch().Wrap(file.Path));
  return closed;
}

Missing MissingOf(const Cache& cache, std::span<const BaseFile> files,
                  const std::function<void(const BaseFile&)>& have) {
  Missing out;
  for (const BaseFile& file : files) {
    if (const auto known = out.ByHash.find(file.Hash); known != out.ByHash.end()) {
      known->second.push_back(file);
    } else if (cache.Has(file.Hash)) {
      if (have) have(file);
    } else {
      out.Files.push_back(file);
      out.ByHash[file.Hash].push_back(file);
    }
  }
  return out;
}

}  // namespace tarvik::resource
