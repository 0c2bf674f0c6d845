// The small texts the bots' panels share: a real number with one decimal and a decimal comma, a
// time span as a clock, a name cut to a number of characters, a whole percentage, and the tone of
// how full a training ground is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/recording/recording.h"

namespace tarvik::bots {

// One decimal with a comma, ",0" dropped: the double's exact value rounded to a tenth, an exact
// tie going to even (0.25 gives "0,2"; 0.15 lies just below its tie and gives "0,1").
std::string Decimal(double value);
// Whole seconds as "m:ss", from an hour on "h:mm:ss"; a negative span counts as 0.
std::string Clock(recording::Span span);
// Milliseconds of game time as a span, saturating.
recording::Span MsSpan(int64_t ms);
// A name of at most n characters whole; else its first n - 1 characters and "…".
std::string Shorten(std::string_view name, size_t n);
// "%d %" of value x 100 + 0.5 cut to an integer, kept within range.
std::string Percent(double value);
// 0 nobody there or coming, 2 the berths (above 0) taken, else 1.
int64_t ZoneTone(int64_t crowd, double berths);
// A double cut toward zero to an integer, NaN giving 0 and the ends of the range kept.
int64_t CutToInt(double value);
// A decimal integer of the whole text; none when it is not one or does not fit.
std::optional<int64_t> ReadInt(std::string_view text);

}  // namespace tarvik::bots
