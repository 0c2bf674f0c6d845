// Integers written for people: the decimal digits in groups of three with "." between them,
// counted from the right, and a leading "-" for negatives (1234567 gives "1.234.567").
#pragma once

#include <cstdint>
#include <string>

namespace tarvik::text {

std::string Grouped(int64_t value);

}  // namespace tarvik::text
