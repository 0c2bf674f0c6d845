// The text of one JSON string, read for the generic parser and for readers that build other
// values as they read. The text comes out valid UTF-8: a byte that is not UTF-8, and a surrogate
// escape without its partner, read as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik::json {

// Where reading a string stopped.
enum class StringStop : unsigned char {
  Closed,   // at the closing quote; `at` is past it
  End,      // the text ended first
  Control,  // at a control byte, which a string may not hold
  Escape,   // at the letter of an escape that JSON does not have
  Hex,      // after the u of an escape without four hexadecimal digits
};

// Reads from `at`, just after the opening quote, appending the string's text to out.
StringStop ReadString(std::string_view text, size_t& at, std::string& out);

}  // namespace tarvik::json
