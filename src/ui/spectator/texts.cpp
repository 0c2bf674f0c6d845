#include "ui/spectator/texts.h"

#include <cmath>
#include <limits>

namespace tarvik::spectator {

namespace {

// 2^63 is exact as a double; every double below it converts without overflow.
constexpr double kTwo63 = 9223372036854775808.0;

int64_t toIntSat(double v) {
  if (std::isnan(v)) return 0;
  if (v >= kTwo63) return std::numeric_limits<int64_t>::max();
  if (v < -kTwo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

}  // namespace

int64_t RoundAway(double value) { return toIntSat(std::round(value)); }

int64_t FloorSat(double value) { return toIntSat(std::floor(value)); }

}  // namespace tarvik::spectator
