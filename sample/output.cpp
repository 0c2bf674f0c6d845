/*
 * Encodes pictures into the in-memory set, builds the listing from its bytes, and brings a folder
 * on disk in line with it. Listing and Write both read the set as it stands, so everything has to
 * be put in before either is called. Write goes in two passes: it replaces what differs, then
 * sweeps the folder for files whose path is not in the set.
 */
#include "sample/output.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"
#include "model/base/listing.h"
#include "platform/image/codec.h"

namespace tarvik::sample {
Result<void> Output::PutPng(std::string_view relative, const image::Picture& picture) {
  auto png = image::EncodePng(picture);
  if (!png) return Fail(Wrapf(png.error(), "encode {}", relative));
  Put(relative, std::string(reinterpret_cast<const char*>(png->data()), png->size()));
  return {};
}

Result<std::string> Output::Listing() const {
  base::Files listing;
  for (const auto& [path, bytes] : files_) {
    if (!base::Listed(path)) continue;
    listing[path] = base::Entry{.SHA256 = text::Hex(crypto::Sha256Of(std::string_view(bytes))),
                                .Size = static_cast<int64_t>(bytes.size())};
  }
  return base::Encode(listing);
}

Result<int> Output::Write(const files::Path& folder) const {
  int written = 0;
  for (const auto& [path, bytes] : files_) {
    const files::Path target = folder / files::FromUtf8(path);
    {
      // A missing file fails to open and counts as different. The inner scope closes the reader
      // before the rename below, since Windows refuses to replace a file that is still open.
      std::ifstream in(target, std::ios::binary);
      if (in) {
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == bytes) continue;
      }
    }
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return Fail("make {}: {}", files::SlashText(target.parent_path()), ec.message());
    // The bytes go to a sibling first and the rename swaps it in, so a failed write leaves the old
    // target whole.
    const files::Path temporary = files::Path(target).concat(".tmp");
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), std::streamsize(bytes.size()));
      if (!out.flush()) return Fail("write {}", files::SlashText(temporary));
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) return Fail("rename {}: {}", files::SlashText(target), ec.message());
    ++written;
  }
  // Files an earlier run made that this one no longer makes would spoil the listing.
  std::error_code ec;
  std::vector<files::Path> stale;
  // Stale paths are gathered first and removed afterwards, so the folder does not change under the
  // iterator. Directories are passed over and stay, even when emptied.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string relative = files::SlashText(std::filesystem::relative(it->path(), folder));
    if (!files_.contains(relative)) stale.push_back(it->path());
  }
  if (ec) return Fail("list {}: {}", files::SlashText(folder), ec.message());
  for (const files::Path& path : stale)
    if (!std::filesystem::remove(path, ec) || ec)
      return Fail("remove {}: {}", files::SlashText(path), ec.message());
  return written;
}

}  // namespace tarvik::sample
