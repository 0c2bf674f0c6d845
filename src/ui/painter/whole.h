// Script coordinates as whole pixels. A script may hand over any double (NaN, infinities,
// 1e300); these casts never overflow, and they hold coordinates to a range in which sums of a
// few of them stay far from the integer limits.
#pragma once

#include <algorithm>
#include <cmath>

namespace tarvik::painter {

inline constexpr int kFarthest = 1 << 24;

// Truncated toward zero; NaN gives 0. Held to the range before the cast, which truncates and
// is then defined: a busy list asks for this some ten times an item.
inline int Whole(double v) {
  if (std::isnan(v)) return 0;
  return int(std::clamp(v, -double(kFarthest), double(kFarthest)));
}
// Rounded up.
inline int WholeUp(double v) { return Whole(std::ceil(v)); }

}  // namespace tarvik::painter
