// Writing a game's files from packs: each file goes to a new temporary beside it, created
// exclusively (so no link at its name is followed), and is renamed over the name.
#pragma once

#include <span>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"

namespace tarvik::packs {

// Sheets are made readable and writable by all, as the process's mask allows.
inline constexpr files::Mode kSheetMode{0666};

Result<void> replaceFile(const files::Path& path, std::string_view bytes,
                         files::Mode mode = files::kFileMode);
// Copies the reader into the path's place, hashing on the way; when the digest (lower-case
// hexadecimal) differs from `want`, the new file is removed and nothing replaced.
// `buffer` is the caller's, reused from sheet to sheet.
Result<void> replaceChecked(const files::Path& path, files::Reader& from, std::string_view want,
                            std::span<std::byte> buffer);

}  // namespace tarvik::packs
