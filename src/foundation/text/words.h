// White space at the edges and between words of a text, by the Unicode notion of white space
// (IsSpace of unicode.h): the trimming and word splitting that names, lines and commands get.
// Invalid bytes count as ordinary characters, never as space.
#pragma once

#include <string_view>
#include <vector>

namespace tarvik::text {

// The text without white space at either end.
std::string_view TrimSpace(std::string_view text);
// The words of a text: the pieces between runs of white space; none for an empty or all-white text.
std::vector<std::string_view> SplitWords(std::string_view text);

}  // namespace tarvik::text
