#include "ui/spectator/texts.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "foundation/text/numbers.h"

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

std::string Decimal(double value) {
  if (!std::isfinite(value)) return "?";
  // The C library's %.1f rounds the exact binary value, ties to even.
  char buffer[400];
  const int n = std::snprintf(buffer, sizeof buffer, "%.1f", value);
  std::string out(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  if (out.ends_with(".0")) out.resize(out.size() - 2);
  if (out == "-0") out = "0";
  for (char& c : out) {
    if (c == '.') c = ',';
  }
  return out;
}

std::string Clock(int64_t millis) {
  const int64_t s = std::max<int64_t>(millis, 0) / 1000;
  if (s >= 3600) return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
  return fmt::format("{}:{:02}", s / 60, s % 60);
}

int64_t ZoneTone(int64_t hunters, int64_t coming, double berths) {
  const int64_t there = text::SatAdd(hunters, coming);
  if (there == 0) return 0;
  if (berths > 0 && static_cast<double>(there) >= berths) return 2;
  return 1;
}

int64_t RoundAway(double value) { return toIntSat(std::round(value)); }

int64_t FloorSat(double value) { return toIntSat(std::floor(value)); }

}  // namespace tarvik::spectator
