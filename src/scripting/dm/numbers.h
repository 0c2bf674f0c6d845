// Numbers from scripts reach integer fields and sort keys here. Scripts can hand over any double,
// NaN and 1e300 included, and a plain cast of such a value to an integer is undefined behaviour,
// while NaN in a comparison breaks the strict weak order that sorting relies on.
#pragma once

#include <cstdint>

namespace tarvik::dm {

// The largest and smallest doubles that convert to int64_t without overflow.
inline constexpr double kMaxInt64Double = 9223372036854774784.0;   // 2^63 - 1024
inline constexpr double kMinInt64Double = -9223372036854775808.0;  // -2^63

// Truncation toward zero, as integer properties store it: NaN gives 0, and values beyond the
// int64_t range (infinities included) give its ends, so the result always converts exactly.
double Truncate(double value);
// The same, as an integer.
int64_t ToInt64(double value);
// A total order for sort keys: NaN counts as 0, and -0 equals 0.
bool SortLess(double a, double b);

}  // namespace tarvik::dm
