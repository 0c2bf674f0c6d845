// Easing curves and interpolation for tweens. A style gives a basic curve on [0, 1]; the
// direction plays it forwards (In), mirrored (Out) or as two halves (InOut). Nothing is clamped:
// Back and Elastic leave [0, 1] on purpose, and interpolation then extrapolates.
#pragma once

#include <string_view>

#include "scripting/dm/value.h"

namespace tarvik::dm {

// The style's basic curve; an unknown style name eases as Quad.
double EaseIn(std::string_view style, double x);
// Out for any direction name other than In and InOut.
double Ease(std::string_view style, std::string_view direction, double x);
// Numbers and each part of the value types as (b - a) * e + a; booleans switch to b once
// e >= 1; anything else (or values of different types) is b at once.
Value Lerp(const Value& a, const Value& b, double e);

}  // namespace tarvik::dm
