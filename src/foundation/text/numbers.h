// Integers and floats read from text at the edges of the program: names of files, fields of
// lines, options. Decimal only, the whole text must be the number, an optional "+" or "-" in
// front ("+7" reads as 7), and a value outside the type's range is an error, never a wrap.
// Also the saturating arithmetic where such numbers meet coordinates, sizes and counts.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::text {

inline constexpr ErrorKind kBadNumber{"text: bad number"};
inline constexpr ErrorKind kOutOfRange{"text: number out of range"};

Result<int64_t> ParseInt(std::string_view text);
// Fails with kOutOfRange when the number does not fit [min, max].
Result<int64_t> ParseInt(std::string_view text, int64_t min, int64_t max);
// No "-" is accepted; "+" is.
Result<uint64_t> ParseUint(std::string_view text);
// A decimal float with optional sign, fraction and exponent ("inf" and "nan" are refused); a
// value beyond the double range fails with kOutOfRange.
Result<double> ParseFloat(std::string_view text);

// Sums, differences and products of 64-bit integers that end at the nearer limit instead of
// overflowing: a number from a file or the wire may be anything, and a wrapped coordinate is
// garbage (and undefined behaviour).
constexpr int64_t SatAdd(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}
constexpr int64_t SatSub(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
  return r;
}
constexpr int64_t SatMul(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) == (b < 0) ? INT64_MAX : INT64_MIN;
  return r;
}

// The value of T nearest to v: a narrowing that clamps instead of keeping the low bits.
template <std::integral T>
constexpr T SatCast(int64_t v) {
  if constexpr (std::is_signed_v<T>) {
    return static_cast<T>(
        std::clamp<int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else {
    if (v < 0) return 0;
    return static_cast<uint64_t>(v) > std::numeric_limits<T>::max() ? std::numeric_limits<T>::max()
                                                                    : static_cast<T>(v);
  }
}

}  // namespace tarvik::text
