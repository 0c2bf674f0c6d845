/*
 * Turns text into integers and doubles, with std::from_chars doing the conversion. The signed
 * readers split off the sign first; the integer readers then share magnitude, which refuses
 * anything but digits and returns an unsigned value, and ParseInt applies the sign and the range
 * to it. ParseFloat checks the first character itself and, when the conversion is out of range,
 * works out from the decimal exponent whether the number was too large or too small.
 */
#include "foundation/text/numbers.h"

#include <cerrno>
#include <charconv>
#include <limits>

#include "foundation/text/quote.h"

namespace tarvik::text {

namespace {

struct Signed {
  bool negative = false;
  std::string_view digits;
};

Signed splitSign(std::string_view text) {
  Signed s{false, text};
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    s.negative = text[0] == '-';
    s.digits.remove_prefix(1);
  }
  return s;
}

bool allDigits(std::string_view text) {
  // A lone sign leaves nothing after it, so "+" and "-" end here as bad numbers.
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// whole is the text as given and serves the messages; digits is the part that is read.
Result<uint64_t> magnitude(std::string_view whole, std::string_view digits) {
  if (!allDigits(digits)) return Fail(kBadNumber, "{} is not a decimal integer", Quote(whole));
  uint64_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec == std::errc::result_out_of_range) return Fail(kOutOfRange, "{} is out of range", whole);
  return value;
}

}  // namespace

Result<int64_t> ParseInt(std::string_view text) {
  return ParseInt(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

Result<int64_t> ParseInt(std::string_view text, int64_t min, int64_t max) {
  const Signed s = splitSign(text);
  TRY(const uint64_t m, magnitude(text, s.digits));
  constexpr uint64_t kMinMagnitude = uint64_t(std::numeric_limits<int64_t>::max()) + 1;
  // A negative may reach one further than a positive: 9223372036854775808 passes with "-" and
  // fails without it.
  if (s.negative ? m > kMinMagnitude : m > uint64_t(std::numeric_limits<int64_t>::max()))
    return Fail(kOutOfRange, "{} is out of range", text);
  // Negating while still unsigned lets 2^63 become the lowest int64_t without a signed overflow.
  const int64_t value = s.negative ? int64_t(0 - m) : int64_t(m);
  if (value < min || value > max) return Fail(kOutOfRange, "{} is out of range", text);
  return value;
}

Result<uint64_t> ParseUint(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  return magnitude(text, digits);
}

Result<double> ParseFloat(std::string_view text) {
  const Signed s = splitSign(text);
  const std::string_view body = s.digits;
  // from_chars would itself take "inf", "nan" and another "-", so the first character has to be a
  // digit or a point.
  if (body.empty() || !((body[0] >= '0' && body[0] <= '9') || body[0] == '.'))
    return Fail(kBadNumber, "{} is not a number", Quote(text));
  double value = 0;
  const auto result =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (result.ptr != body.data() + body.size() && result.ec != std::errc::result_out_of_range)
    return Fail(kBadNumber, "{} is not a number", Quote(text));
  if (result.ec == std::errc::invalid_argument) return Fail(kBadNumber, "{} is not a number", Quote(text));
  if (result.ec == std::errc::result_out_of_range) {
    // Too small rounds to zero; too large is an error. Tell them by the decimal exponent.
    const size_t e = body.find_first_of("eE");
    const std::string_view mantissa = body.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
      std::string_view rest = body.substr(e + 1);
      if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
      std::from_chars(rest.data(), rest.data() + rest.size(), exponent);
    }
    const size_t point = mantissa.find('.');
    const size_t firstDigit = mantissa.find_first_of("123456789");
    const long before = long(point == std::string_view::npos ? mantissa.size() : point);
    // For 1e400 lead is 1 and the sum 401, an error; for 1e-400 the sum is -399 and the value
    // becomes zero.
    const long lead = firstDigit == std::string_view::npos ? 0 : before - long(firstDigit);
    if (lead + exponent > 0) return Fail(kOutOfRange, "{} is out of range", text);
    value = 0;
  }
  return s.negative ? -value : value;
}

}  // namespace tarvik::text
