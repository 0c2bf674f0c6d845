// Script coordinates as whole pixels. A script may hand over any double (NaN, infinities,
// 1e300); these casts never overflow, and they hold coordinates to a range in which sums of a
// few of them stay far from the integer limits.
#pragma once

#include <algorithm>
#include <cmath>

#include "scripting/dm/numbers.h"

namespace tarvik::painter {

inline constexpr int kFarthest = 1 << 24;

// Truncated toward zero; NaN gives 0.
inline int Whole(double v) { return int(std::clamp<int64_t>(dm::ToInt64(v), -kFarthest, kFarthest)); }
// Rounded up.
inline int WholeUp(double v) { return Whole(std::ceil(v)); }

}  // namespace tarvik::painter
