// The − and + of the Game and Rules tabs' numbers. A step grows with the number: 1 below 20,
// 5 up to 49, then the power of ten under a fifth of it (10 from 50, 100 from 500, …). Every sum
// saturates, since values come from the server and may sit at either end of the range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvik::studiomode {

// The step taken from a number (negative numbers step by 1).
int64_t StepOf(int64_t number);

// An entry's integer field: up steps from the value, down from the value less one (at least 0),
// so that 50 goes down to 45 and 20 to 19; then held to [min, max(max, min)].
int64_t NudgeField(int64_t value, bool up, int64_t min, int64_t max);

// An integer option: the step comes from the magnitude (−30 goes up by 5), going down from the
// magnitude of the value less one; then held to [min, max(max, min)].
int64_t NudgeOptionInt(int64_t value, bool up, int64_t min, int64_t max);

// A float option's literal stepped: by 0.1 below 10, else by the step of its whole part, rounded
// to six decimals, never crossing below 0 from a value that was not negative, written shortest
// without an exponent. Nothing when the literal does not read as a number.
std::optional<std::string> NudgeOptionFloat(std::string_view literal, bool up);

}  // namespace tarvik::studiomode
