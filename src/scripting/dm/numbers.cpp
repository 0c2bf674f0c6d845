/*
 * Brings doubles into the int64_t range before any cast: Truncate deals with NaN and both ends
 * first, so ToInt64(1e300) casts 2^63 - 1024, which fits.
 */
#include "scripting/dm/numbers.h"

#include <cmath>

namespace tarvik::dm {

double Truncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= kMaxInt64Double) return kMaxInt64Double;
  if (value <= kMinInt64Double) return kMinInt64Double;
  return std::trunc(value) + 0.0;  // + 0.0 turns -0 into 0
}

int64_t ToInt64(double value) { return static_cast<int64_t>(Truncate(value)); }

bool SortLess(double a, double b) {
  if (std::isnan(a)) a = 0;
  if (std::isnan(b)) b = 0;
  return a < b;
}

}  // namespace tarvik::dm
