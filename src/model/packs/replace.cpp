#include "model/packs/replace.h"

#include <vector>

#include "foundation/crypto/sha256.h"
#include "foundation/files/temporary.h"
#include "foundation/text/encoding.h"

namespace tarvik::packs {
namespace {

Result<files::TempFile> temporaryFor(const files::Path& path, files::Mode mode) {
  return files::TempFile::Create(path.parent_path(), files::ToUtf8(path.filename()) + ".*.tmp", mode);
}

// Closes the temporary and renames it over the path (files::Rename replaces on every system).
Result<void> putInPlace(files::TempFile& temporary, const files::Path& path) {
  TRY(const files::Path kept, temporary.Keep());
  Result<void> renamed = files::Rename(kept, path);
  if (!renamed.has_value()) {
    std::error_code ignored;
    std::filesystem::remove(kept, ignored);
  }
  return renamed;
}

}  // namespace

Result<void> replaceFile(const files::Path& path, std::string_view bytes, files::Mode mode) {
  TRY(files::TempFile temporary, temporaryFor(path, mode));
  TRY_VOID(temporary.Write(files::AsBytes(bytes)));
  return putInPlace(temporary, path);
}

Result<void> replaceChecked(const files::Path& path, files::Reader& from, std::string_view want,
                            std::span<std::byte> buffer) {
  TRY(files::TempFile temporary, temporaryFor(path, kSheetMode));
  crypto::Sha256 hash;
  for (;;) {
    TRY(const size_t got, from.Read(buffer));
    if (got == 0) break;
    const std::span<const std::byte> piece(buffer.data(), got);
    hash.Update(piece);
    TRY_VOID(temporary.Write(piece));
  }
  if (text::Hex(hash.Finish()) != want) {
    return Fail("{}: su contenido no es el que dice el pack", files::SlashText(path.filename()));
  }
  return putInPlace(temporary, path);
}

}  // namespace tarvik::packs
