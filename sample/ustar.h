// A tar writer whose output depends on the entries alone: every header has the same time, owner
// and modes, so building the same packs twice gives the same bytes. Packs and the tests that
// build archives by hand both use it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::sample {

// Type flags a test may want besides plain files, to build archives that readers must refuse.
inline constexpr char kTarFile = '0';
inline constexpr char kTarLink = '2';
inline constexpr char kTarFolder = '5';

struct TarEntry {
  std::string Name;
  std::string Bytes;
  char Type = kTarFile;
  std::string LinkTarget;
};

// One 512-byte ustar header. A name longer than 100 bytes is split at a "/" into the prefix
// field; one that cannot be split fails.
Result<std::string> UstarHeader(std::string_view name, int64_t size, char type = kTarFile,
                                std::string_view linkTarget = {});
// The zero bytes that pad an entry of `size` bytes to a whole block.
std::string UstarPadding(int64_t size);
// The two zero blocks that end an archive.
std::string UstarEnd();

// A whole archive, entries in the given order.
Result<std::string> Ustar(std::span<const TarEntry> entries);

}  // namespace tarvik::sample
