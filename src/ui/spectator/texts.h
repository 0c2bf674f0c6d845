// The roundings the spectator's geometry shares. Its small texts (one decimal with a comma, a
// span as a clock, the tone of how full a ground is) are the bots' panels' (bots/texts.h).
#pragma once

#include <cstdint>

namespace tarvik::spectator {

// The nearest integer, halves away from zero, kept within the 64-bit range (NaN gives 0).
int64_t RoundAway(double value);
// Rounded down, kept within the 64-bit range (NaN gives 0).
int64_t FloorSat(double value);

}  // namespace tarvik::spectator
