/*
 * Turns a double into text: NumberText answers nan, the infinities and whole numbers below 1e15
 * itself and leaves the rest to ShortestG, which rearranges the shortest scientific digits into
 * plain or exponent form.
 */
#include "scripting/luau/number_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "scripting/luau/value.h"

namespace tarvik::luau {

namespace detail {

std::string ShortestG(double x) {
  if (x == 0) return std::signbit(x) ? "-0" : "0";
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr;
  const std::string_view text(buffer, end - buffer);  // "-1.2345e+06"
  const size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  std::string out;
  if (mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  int exponent = 0;
  // from_chars does not accept a leading plus, so it is stepped over; a minus is read with the
  // number.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
  if (exponent < -4 || exponent >= 6) {
    out.append(mantissa).append(text.substr(e));
    return out;
  }
  std::string digits(mantissa.substr(0, 1));
  if (mantissa.size() > 2) digits.append(mantissa.substr(2));
  if (exponent < 0) {
    // For 0.00012 the digits are 12 and the exponent is -4, so three zeros follow the point.
    out.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(digits);
    return out;
  }
  const size_t whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    out.append(digits).append(whole - digits.size(), '0');
  } else {
    out.append(digits.substr(0, whole)).append(".").append(digits.substr(whole));
  }
  return out;
}

}  // namespace detail

std::string NumberText(double number) {
  if (std::isnan(number)) return "nan";
  if (std::isinf(number)) return number > 0 ? "inf" : "-inf";
  // The bound keeps the cast in range and exact. Negative zero passes here too and comes out as
  // "0".
  if (number == std::trunc(number) && std::fabs(number) < 1e15) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(number)).ptr;
    return std::string(buffer, end);
  }
  return detail::ShortestG(number);
}

}  // namespace tarvik::luau
