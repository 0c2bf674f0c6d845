// Integers and floats read from text at the edges of the program: names of files, fields of
// lines, options. Decimal only, the whole text must be the number, an optional "+" or "-" in
// front ("+7" reads as 7), and a value outside the type's range is an error, never a wrap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::text {

inline constexpr ErrorKind kBadNumber{"text: bad number"};
inline constexpr ErrorKind kOutOfRange{"text: number out of range"};

Result<int64_t> ParseInt(std::string_view text);
// Fails with kOutOfRange when the number does not fit [min, max].
Result<int64_t> ParseInt(std::string_view text, int64_t min, int64_t max);
// No "-" is accepted; "+" is.
Result<uint64_t> ParseUint(std::string_view text);
// A decimal float with optional sign, fraction and exponent ("inf" and "nan" are refused); a
// value beyond the double range fails with kOutOfRange.
Result<double> ParseFloat(std::string_view text);
// The script engine's reading of a text as a number: ParseFloat's decimal form, the hexadecimal
// form with a 0x prefix and an optional p exponent ("0x1.8p3"), and inf, infinity and nan in any
// letter case, each with an optional sign; no blanks around it.
Result<double> ParseLuauNumber(std::string_view text);

}  // namespace tarvik::text
