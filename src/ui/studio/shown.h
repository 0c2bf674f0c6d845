// How the Rules tab shows a value literal of an option file: integers and the whole part of
// floats grouped by thousands with a decimal comma, switches as "Sí" and "No", texts without
// their quotes and choices by their label.
#pragma once

#include <string>
#include <string_view>

#include "creator/studio/option.h"

namespace tarvik::studiomode {

// The text of a quoted literal: double quotes with backslash escapes, back quotes as they stand,
// or single quotes around at least one character; anything else unchanged.
std::string Unquoted(std::string_view literal);

// The value literal as the option's kind shows it.
std::string ShownValue(const studio::Option& option, std::string_view literal);

}  // namespace tarvik::studiomode
