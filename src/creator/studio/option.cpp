/*
 * Checks typed text by the option's Kind and rewrites it in one fixed spelling. Literal trims its
 * input and takes the branch for the Kind, and a Kind without a branch falls through to the
 * closing refusal. Floats go on to FloatLiteral, which works on decimal text so that rounding acts
 * on the digits a reader sees, then pads to the current literal's decimals. The Option itself is
 * not changed.
 */
#include "creator/studio/option.h"

#include <algorithm>
#include <cmath>

#include "creator/studio/tomldoc.h"
#include "foundation/text/floats.h"
#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "foundation/text/utf8.h"

namespace tarvik::studio {

namespace {

std::string_view trim(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Rounds a plain decimal text ("-12.3456789") to six decimals, half away from zero.
std::string roundSix(std::string digits) {
  const bool negative = digits.starts_with('-');
  if (negative) digits.erase(0, 1);
  const size_t point = digits.find('.');
  if (point == std::string::npos || digits.size() - point - 1 <= 6) return (negative ? "-" : "") + digits;
  // The seventh decimal alone decides: "0.1234565" has '5' there, so the kept "0.123456" becomes
  // "0.123457".
  const bool up = digits[point + 7] >= '5';
  digits.resize(point + 7);
  if (up) {
    size_t i = digits.size();
    // Carries to the left past the point; "9.999999" turns to zeros and gains a leading 1, giving
    // "10.000000".
    for (;;) {
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        break;
      }
      --i;
      if (digits[i] == '.') continue;
      if (digits[i] == '9') {
        digits[i] = '0';
        continue;
      }
      ++digits[i];
      break;
    }
  }
  return (negative ? "-" : "") + digits;
}

size_t decimalsOf(std::string_view literal) {
  const size_t point = literal.find('.');
  return point == std::string_view::npos ? 0 : literal.size() - point - 1;
}

}  // namespace

std::string FloatLiteral(std::string_view current, double number) {
  const size_t keep = decimalsOf(trim(current));
  const std::string rounded = roundSix(text::FormatPlain(number));
  // Parsing the rounded text again drops its trailing zeros, so "10.000000" comes out as "10".
  std::string shortest = text::FormatPlain(text::ParseFloat(rounded).value_or(number));
  const size_t have = decimalsOf(shortest);
  // "2" typed over "1.50" is padded to "2.00"; extra decimals are kept.
  if (have < keep) {
    if (have == 0) shortest += '.';
    shortest.append(keep - have, '0');
  }
  return shortest;
}

Result<std::string> Option::Literal(std::string_view typed) const {
  const std::string_view input = trim(typed);
  if (Kind == "int") {
    // Dots are read as thousands separators, so "1.000" is 1000. Dropping them can expose blanks
    // at an end, hence the second trim.
    std::string digits;
    for (const char c : input) {
      if (c != '.') digits += c;
    }
    std::string cleaned;
    for (const char c : trim(digits)) {
      if (c != '_') cleaned += c;
    }
    const auto number = text::ParseInt(cleaned);
    if (!number) return Fail("{} es un número entero", Name);
    if (*number < Min || *number > Max) return Fail("{} va de {} a {}", Name, Min, Max);
    return std::to_string(*number);
  }
  if (Kind == "bool") {
    if (input != "true" && input != "false") return Fail("{} es sí o no", Name);
    return std::string(input);
  }
  if (Kind == "text") {
    const bool oneLine = input.find_first_of("\r\n") == std::string_view::npos;
    // The limit counts code points, and only once the bytes are known to be valid UTF-8.
    if (!oneLine || !text::IsValidUtf8(input) || text::CountCodePoints(input) > kMaxTextLetters) {
      return Fail("{} es un texto de una línea, de hasta {} letras", Name, kMaxTextLetters);
    }
    return TomlString(input);
  }
  if (Kind == "float") {
    std::string decimal(input);
    std::replace(decimal.begin(), decimal.end(), ',', '.');
    const auto number = text::ParseFloat(decimal);
    if (!number || !std::isfinite(*number)) return Fail("{} es un número", Name);
    // A minus sign in the current or the original literal shows that the key takes negatives; with
    // Value "1" and Original "-2", "-3" passes.
    const bool mayBeNegative = trim(Value).starts_with('-') || trim(Original).starts_with('-');
    if (*number < 0 && !mayBeNegative) return Fail("{} no puede ser negativo", Name);
    return FloatLiteral(Value, *number);
  }
  if (Kind == "choice") {
    // Compares with the stored Value, not the Label.
    const bool known =
        std::any_of(Choices.begin(), Choices.end(), [&](const Choice& c) { return c.Value == input; });
    if (!known) return Fail("{} no tiene la opción {}", Name, text::Quote(input));
    return TomlString(input);
  }
  return Fail("{} es una lista o una tabla: pedile a Diradi 1 que la cambie", Name);
}

}  // namespace tarvik::studio
