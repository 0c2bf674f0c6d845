#include "online/resource/cache.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>

#include "foundation/crypto/sha256.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/files/walk.h"
#include "foundation/tasks/several.h"
#include "foundation/text/encoding.h"

namespace tarvik::resource {

Error ErrBusy() { return Error(kBusy, std::string(kBusy.name)); }
Error ErrChanged() { return Error(kChanged, std::string(kChanged.name)); }
Error ErrMismatch() { return Error(kMismatch, std::string(kMismatch.name)); }

std::string HexOf(const Hash& hash) { return text::Hex(std::as_bytes(std::span(hash))); }

std::optional<Hash> CachedName(std::string_view name) {
  if (name.size() != 64) return std::nullopt;
  const auto bytes = text::ParseHex(name);
  if (!bytes || bytes->size() != 32) return std::nullopt;
  Hash out{};
  for (size_t i = 0; i < 32; ++i) out[i] = uint8_t((*bytes)[i]);
  return out;
}

Hash HashOf(std::string_view bytes) {
  const crypto::Sha256Digest digest = crypto::Sha256Of(bytes);
  Hash out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(digest[i]);
  return out;
}

Result<int64_t> CopyHashed(files::Reader& from, files::Writer& to, crypto::Sha256* hasher, int64_t limit) {
  // The buffer is filled before it is written: a network body comes in pieces of a few
  // kilobytes, and a write for each would cost a system call apiece. Each piece is hashed as it
  // arrives, while it is still in the cache of the processor.
  std::array<std::byte, size_t{64} * 1024> buffer;
  int64_t done = 0;
  for (bool ended = false; !ended && done < limit;) {
    const size_t room = size_t(std::min<int64_t>(int64_t(buffer.size()), limit - done));
    size_t filled = 0;
    while (filled < room) {
      TRY(const size_t got, from.Read(std::span(buffer.data() + filled, room - filled)));
      if (got == 0) {
        ended = true;
        break;
      }
      if (hasher) hasher->Update(std::span<const std::byte>(buffer.data() + filled, got));
      filled += got;
    }
    if (filled > 0) TRY_VOID(to.Write(std::span<const std::byte>(buffer.data(), filled)));
    done += int64_t(filled);
  }
  return done;
}

std::string PartPattern(const Hash& hash) { return HexOf(hash) + ".*.part"; }

namespace {

// A new temporary in the folder of the cached file. The folder is made only when the temporary
// finds none: looking it up before each of a base's thousands of files would cost a system call
// apiece, for 256 folders at most.
Result<files::TempFile> partBeside(const files::Path& target, const Hash& hash, files::Mode mode) {
  const files::Path folder = target.parent_path();
  auto created = files::TempFile::Create(folder, PartPattern(hash), mode);
  if (created || !created.error().Is(kNotFound)) return created;
  TRY_VOID(files::MakeFolders(folder));
  return files::TempFile::Create(folder, PartPattern(hash), mode);
}

}  // namespace

files::Path Cache::Path(const Hash& hash) const {
  // Made from one string: each join of paths copies and splits every part of the folder again,
  // and a visit asks for the path of every file of a base.
  const std::string hex = HexOf(hash);
  files::Path::string_type name = Dir.native();
  if (Dir.has_filename()) name += files::Path::preferred_separator;
  name.append(hex.begin(), hex.begin() + 2);
  name += files::Path::preferred_separator;
  name.append(hex.begin(), hex.end());
  return files::Path(std::move(name));
}

bool Cache::Has(const Hash& hash) const {
  // One look at the entry: a visit asks this for every file of a base.
  std::error_code code;
  return std::filesystem::exists(std::filesystem::symlink_status(Path(hash), code));
}

std::vector<uint8_t> Cache::HasEach(std::span<const Hash> hashes) const {
  // Asked by folder: a folder holding several of the hashes is listed once, which costs far less
  // than a look at each file's own path.
  std::array<std::vector<size_t>, 256> byFolder;
  for (size_t i = 0; i < hashes.size(); ++i) byFolder[hashes[i][0]].push_back(i);
  std::vector<size_t> folders;
  for (size_t f = 0; f < byFolder.size(); ++f) {
    if (!byFolder[f].empty()) folders.push_back(f);
  }
  std::vector<uint8_t> out(hashes.size());
  const auto askEach = [&](const std::vector<size_t>& asked) {
    for (const size_t i : asked) out[i] = Has(hashes[i]) ? 1 : 0;
  };
  std::atomic<size_t> next{0};
  const auto askSome = [&] {
    for (size_t at; (at = next.fetch_add(1)) < folders.size();) {
      const std::vector<size_t>& asked = byFolder[folders[at]];
      if (asked.size() == 1) {
        askEach(asked);
        continue;
      }
      const std::string folder = HexOf(hashes[asked.front()]).substr(0, 2);
      const auto listed = files::ListBeneath(Dir, folder);
      if (!listed) {
        if (!listed.error().Is(kNotFound)) askEach(asked);  // each path answers for itself
        continue;
      }
      const auto less = [](const files::FolderEntry& entry, std::string_view name) {
        return entry.Name < name;
      };
      for (const size_t i : asked) {
        const std::string name = HexOf(hashes[i]);
        const auto found = std::lower_bound(listed->begin(), listed->end(), std::string_view(name), less);
        out[i] = found != listed->end() && found->Name == name ? 1 : 0;
      }
    }
  };
  tasks::OnSeveral(folders.size(), 16, askSome);
  return out;
}

Result<void> Cache::Put(const Hash& hash, std::span<const std::byte> data) const {
  const crypto::Sha256Digest digest = crypto::Sha256Of(data);
  if (!std::equal(digest.begin(), digest.end(), std::as_bytes(std::span(hash)).begin()))
    return Fail(ErrMismatch());
  const files::Path target = Path(hash);
  TRY(files::TempFile part, partBeside(target, hash, files::kFileMode));
  TRY_VOID(part.Write(data));
  return part.Rename(target);
}

Result<void> Cache::PutFrom(const Hash& hash, files::Reader& reader, int64_t size) const {
  const files::Path target = Path(hash);
  TRY(files::TempFile part, partBeside(target, hash, files::kPrivateFileMode));
  crypto::Sha256 hasher;
  auto copied = CopyHashed(reader, part, &hasher, size + 1);
  auto closed = part.Close();
  if (!copied) return Unexpected(std::move(copied).error());
  if (!closed) return closed;
  const crypto::Sha256Digest digest = hasher.Finish();
  if (*copied != size || !std::equal(digest.begin(), digest.end(), std::as_bytes(std::span(hash)).begin())) {
    return Fail(ErrMismatch());
  }
  return part.Rename(target);
}

void Cache::Prune(const std::function<bool(const Hash&)>& keep, int64_t beforeUnixNanos) const {
  (void)files::Walk(Dir, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
    if (entry.Type == files::FileType::kFolder) return files::WalkStep::kContinue;
    const auto hash = CachedName(files::ToUtf8(entry.Full.filename()));
    if (!hash || keep(*hash)) return files::WalkStep::kContinue;
    const auto info = files::LinkInfo(entry.Full);
    if (info && info->ModifiedUnixNanos < beforeUnixNanos) (void)files::Remove(entry.Full);
    return files::WalkStep::kContinue;
  });
}

}  // namespace tarvik::resource
