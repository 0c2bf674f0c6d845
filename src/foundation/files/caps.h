// How much of one file each kind of content may hold, for the readers whose file neither a
// listing nor its own format bounds: a larger file is refused before any of it is read. Each is
// far above what a real game holds and far below what would exhaust a player's memory.
#pragma once

#include <cstddef>

namespace tarvik::files {

inline constexpr size_t kDataCap = size_t{64} << 20;  // a JSON or TOML file: listings, layouts, texts, rules
inline constexpr size_t kScriptCap = size_t{16} << 20;  // one script's source
inline constexpr size_t kSoundCap = size_t{128} << 20;  // one sound or piece of music
inline constexpr size_t kFileCap = size_t{256} << 20;   // any other file
// A TOML file read from outside (a mod's delta of a data table): its parser builds the whole
// document before any of it can be counted, at up to a hundred bytes of memory for each byte of a
// dense list ("0,0,0,"), so the text itself is held to what decodes within one file's JSON budget.
inline constexpr size_t kTomlCap = size_t{512} << 10;
}  // namespace tarvik::files
