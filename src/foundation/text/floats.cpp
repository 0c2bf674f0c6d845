/*
 * Writes floating-point numbers as text in several styles. `shortest` splits a finite value into
 * sign, digits and exponent, and exponentForm or plainForm puts them together again; each style
 * chooses between the two by its own limits. NaN and the infinities are dealt with before that
 * step, as an error for JSON and as words elsewhere. The templates keep float and double apart,
 * because the shortest digits that read back exactly depend on the type.
 */
#include "foundation/text/floats.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tarvik::text {

namespace {

// The shortest digits of a finite value, without sign or point, and the decimal exponent of
// the first digit: 1234.5 is {"12345", 3}.
struct Digits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// Needs a finite value, since it relies on the "e" in the text: -0.00015 is written "-1.5e-04" and
// becomes negative, "15", -4.
template <class F>
Digits shortest(F value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, result.ptr);
  Digits d;
  size_t at = 0;
  if (text[at] == '-') {
    d.negative = true;
    ++at;
  }
  const size_t e = text.find('e');
  for (size_t i = at; i < e; ++i)
    if (text[i] != '.') d.digits += text[i];
  size_t exponentAt = e + 1;
  // from_chars accepts a minus sign but not a plus.
  if (text[exponentAt] == '+') ++exponentAt;
  std::from_chars(text.data() + exponentAt, text.data() + text.size(), d.exponent);
  if (d.digits == "0") d.exponent = 0;
  return d;
}

// Writes at least two exponent digits: {"15", -7} gives 1.5e-07.
std::string exponentForm(const Digits& d) {
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  out += 'e';
  out += d.exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(d.exponent);
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

std::string plainForm(const Digits& d) {
  std::string out = d.negative ? "-" : "";
  // Three cases follow: {"15", -3} has -2 and gives 0.0015, {"12", 4} has 5 and gives 12000,
  // {"12345", 3} has 4 and gives 1234.5.
  const int before = d.exponent + 1;  // digits before the point
  const int count = static_cast<int>(d.digits.size());
  if (before <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-before), '0');
    out += d.digits;
  } else if (before >= count) {
    out += d.digits;
    out.append(static_cast<size_t>(before - count), '0');
  } else {
    out.append(d.digits, 0, static_cast<size_t>(before));
    out += '.';
    out.append(d.digits, static_cast<size_t>(before));
  }
  return out;
}

template <class F>
std::string formatG(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  const Digits d = shortest(value);
  // 0.0001 and 100000 stay plain; 0.00001 becomes 1e-05 and 1000000 becomes 1e+06.
  return d.exponent < -4 || d.exponent >= 6 ? exponentForm(d) : plainForm(d);
}

template <class F>
Result<std::string> formatJson(F value) {
  if (std::isnan(value)) return Fail(kInvalid, "json: unsupported value: NaN");
  if (std::isinf(value)) return Fail(kInvalid, "json: unsupported value: {}", value > 0 ? "+Inf" : "-Inf");
  const F magnitude = std::fabs(value);
  const Digits d = shortest(value);
  // The limits are converted to F, so that a float 1e-6 equals its limit and stays plain. Zero
  // lies below the limit but has no use for an exponent.
  if (magnitude != 0 && (magnitude < F(1e-6) || magnitude >= F(1e21))) {
    // One exponent digit where one suffices: 1e-7, 1e+21.
    std::string out = exponentForm(d);
    const size_t e = out.find('e');
    if (out.size() - e == 4 && out[e + 2] == '0') out.erase(e + 2, 1);
    return out;
  }
  return plainForm(d);
}

template <class F>
Result<std::string> formatJsonFloat(F value) {
  TRY(std::string out, formatJson(value));
  // Keeps a whole number recognisable as a float: 5 becomes 5.0, while 1e+21 stays as it is.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

template <class F>
std::string formatPlain(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  return plainForm(shortest(value));
}

}  // namespace

std::string FormatG(double value) { return formatG(value); }
std::string FormatG(float value) { return formatG(value); }
Result<std::string> FormatJson(double value) { return formatJson(value); }
Result<std::string> FormatJson(float value) { return formatJson(value); }
Result<std::string> FormatJsonFloat(double value) { return formatJsonFloat(value); }
Result<std::string> FormatJsonFloat(float value) { return formatJsonFloat(value); }
std::string FormatPlain(double value) { return formatPlain(value); }
std::string FormatPlain(float value) { return formatPlain(value); }

std::string FormatLuau(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Whole numbers below 1e15 fit int64_t exactly and are written in full: 1234567 stays so, where
  // formatG would give 1.234567e+06. Minus zero comes out as 0.
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
    return std::string(buffer, result.ptr);
  }
  return formatG(value);
}

}  // namespace tarvik::text
