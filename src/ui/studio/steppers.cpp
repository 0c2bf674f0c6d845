/*
 * Computes the value after one press of − or +: StepOf picks the step from the number, and the
 * Nudge functions apply it, the integer ones with a final hold to the range.
 */
#include "ui/studio/steppers.h"

#include <algorithm>
#include <cmath>

#include "creator/studio/option.h"
#include "foundation/text/numbers.h"

namespace tarvik::studiomode {
namespace {

int64_t held(int64_t value, int64_t min, int64_t max) {
  // The lower bound wins when max is below min: held(-1, 5, 1) is 5.
  return std::min(std::max(value, min), std::max(max, min));
}

int64_t magnitude(int64_t n) { return n == INT64_MIN ? INT64_MAX : (n < 0 ? -n : n); }

}  // namespace

int64_t StepOf(int64_t number) {
  // At 50, 50 / 5 is 10, so p becomes 10; at 49 it is 9, p stays 1 and the last test gives 5.
  int64_t p = 1;
  while (text::SatMul(p, 10) <= number / 5 && p < INT64_MAX / 10) p *= 10;
  if (p == 1 && number >= 20) return 5;
  return p;
}

int64_t NudgeField(int64_t value, bool up, int64_t min, int64_t max) {
  const int64_t step = StepOf(up ? value : std::max(text::SatSub(value, 1), int64_t{0}));
  return held(up ? text::SatAdd(value, step) : text::SatSub(value, step), min, max);
}

int64_t NudgeOptionInt(int64_t value, bool up, int64_t min, int64_t max) {
  const int64_t step = StepOf(magnitude(up ? value : text::SatSub(value, 1)));
  return held(up ? text::SatAdd(value, step) : text::SatSub(value, step), min, max);
}

std::optional<std::string> NudgeOptionFloat(std::string_view literal, bool up) {
  std::string plain;
  for (const char c : literal)
    if (c != '_') plain += c;
  const Result<double> read = text::ParseFloat(plain);
  if (!read || !std::isfinite(*read)) return std::nullopt;
  const double f = *read;
  const double whole = std::floor(std::fabs(f));
  double step = 0.1;
  // Converting a double outside the range of int64_t is undefined, so the largest ones take
  // INT64_MAX instead.
  if (std::fabs(f) >= 10) step = double(StepOf(whole >= 9.2e18 ? INT64_MAX : int64_t(whole)));
  double next = up ? f + step : f - step;
  if (!std::isfinite(next)) return std::nullopt;
  // Rounded to six decimals, half away from zero, by the literal's own rounding.
  std::string rounded = studio::FloatLiteral("", next);
  // Going down from 0.05 gives -0.05, which becomes "0"; a value already negative may go on, -0.05
  // to -0.15.
  if (rounded.starts_with('-') && !(f < 0)) return "0";
  return rounded;
}

}  // namespace tarvik::studiomode
