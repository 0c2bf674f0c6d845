/*
 * Derives the manifest's sheet count and content hash from the entries, then puts the encoded
 * manifest in front of them in the tar.
 */
#include "sample/pack_archive.h"

#include <vector>

#include "foundation/crypto/sha256.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"

namespace tarvik::sample {

std::string PackContentHash(std::span<const TarEntry> entries) {
  std::vector<packs::EntrySum> sums;
  for (const TarEntry& entry : entries) {
    // The manifest carries this hash, so it cannot be part of its own input.
    if (entry.Name == "pack.json") continue;
    sums.push_back(
        {entry.Name, static_cast<int64_t>(entry.Bytes.size()), text::Hex(crypto::Sha256Of(entry.Bytes))});
  }
  return packs::ContentHash(sums);
}

Result<std::string> PackArchive(packs::Manifest manifest, std::span<const TarEntry> entries) {
  manifest.Hojas = 0;
  for (const TarEntry& entry : entries) manifest.Hojas += entry.Name.starts_with("hojas/") ? 1 : 0;
  // Both derived fields must be set before the manifest is encoded on the next line.
  manifest.Contenido = PackContentHash(entries);
  TRY(std::string manifestText, json::Encode(manifest, json::kContent));
  std::vector<TarEntry> all{{"pack.json", std::move(manifestText)}};
  all.insert(all.end(), entries.begin(), entries.end());
  return Ustar(all);
}

}  // namespace tarvik::sample
