// The spectator's small texts and the roundings its geometry shares: a real number with one
// decimal and a decimal comma, a span as a clock, the tone of how full a training ground is.
#pragma once

#include <cstdint>
#include <string>

namespace tarvik::spectator {

// One decimal with a comma, a trailing ",0" dropped: the double's exact binary value rounded to
// a tenth, an exact tie going to even (0.25 gives "0,2"; 0.15 lies just below its tie: "0,1").
std::string Decimal(double value);

// Whole seconds of a span in milliseconds (rounded down; below 0 counts as 0) as "m:ss", or
// "h:mm:ss" from an hour on.
std::string Clock(int64_t millis);

// How full a ground is: 0 nobody there or coming, 2 the berths (above 0) taken, else 1.
int64_t ZoneTone(int64_t hunters, int64_t coming, double berths);

// The nearest integer, halves away from zero, kept within the 64-bit range (NaN gives 0).
int64_t RoundAway(double value);
// Rounded down, kept within the 64-bit range (NaN gives 0).
int64_t FloorSat(double value);

}  // namespace tarvik::spectator
