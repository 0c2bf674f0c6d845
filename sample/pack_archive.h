// A pack archive from its manifest and its other entries: the manifest first, its sheet count
// and content hash filled in from the entries that follow, in their order.
#pragma once

#include <span>
#include <string>

#include "foundation/error/error.h"
#include "model/packs/pack.h"
#include "sample/ustar.h"

namespace tarvik::sample {

// The content hash of the entries, in their order (a "pack.json" among them is left out).
std::string PackContentHash(std::span<const TarEntry> entries);
// Sets Hojas and Contenido from the entries and writes the archive.
Result<std::string> PackArchive(packs::Manifest manifest, std::span<const TarEntry> entries);

}  // namespace tarvik::sample
