// What the values of one JSON document read from outside may take once parsed (a pack's
// records, the asset library's indexes, a script package's description): the MaxDecoded its
// reader passes. Far above any real file, far below what would exhaust a player's memory; a
// game's own content files have their budget in content::Budget.
#pragma once

#include <cstdint>

namespace tarvik::json {

inline constexpr uint64_t kFileBudget = uint64_t{64} << 20;

}  // namespace tarvik::json
