// Escaping texts into addresses: one path segment, or one query value. Letters, digits and
// "-", "_", ".", "~" stay as they are; every other byte becomes %XX (upper-case hexadecimal),
// except that a path segment keeps "$", "&", "+", ":", "=" and "@", and a query value writes a
// space as "+".
#pragma once

#include <string>
#include <string_view>

namespace tarvik::http {

std::string EscapePathSegment(std::string_view text);
std::string EscapeQueryValue(std::string_view text);

}  // namespace tarvik::http
