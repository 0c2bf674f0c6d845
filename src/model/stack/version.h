// The small version language of bases and mods: versions of one to three numbers (missing ones
// are 0) and ranges of constraints joined by ",", each an optional operator (>=, <=, >, <, =,
// ^, ~) and a version, white space allowed around each.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::stack {

using Version = std::array<int64_t, 3>;

// "version %q" with the text as given when it does not read.
Result<Version> ParseVersion(std::string_view text);

// Whether the version meets every constraint of the range; an error when either does not read.
Result<bool> Satisfies(std::string_view version, std::string_view range);

// Satisfies, where a text that does not read counts as not satisfied.
bool Admits(std::string_view version, std::string_view range);

}  // namespace tarvik::stack
