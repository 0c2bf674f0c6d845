/*
 * Turns a literal as an option file writes it into the text shown for it. ShownValue chooses by
 * the option's kind, using Unquoted for texts and choices and groupedWhole for numbers. The
 * helpers that read escapes and numbers return nothing when the input does not read, and the
 * callers then fall back to the characters as written, so an odd value is still shown.
 */
#include "ui/studio/shown.h"

#include <optional>

#include "foundation/text/grouped.h"
#include "foundation/text/numbers.h"
#include "foundation/text/utf8.h"

namespace tarvik::studiomode {
namespace {

// Eight digits, the most that escaped passes in, just fill the 32 bits.
std::optional<uint32_t> hex(std::string_view digits) {
  uint32_t v = 0;
  for (const char c : digits) {
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + uint32_t(d);
  }
  return v;
}

// The body of a double-quoted literal with its escapes read; nothing when one is broken.
std::optional<std::string> escaped(std::string_view body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    // A bare quote inside means that the outer two are not one pair, as in "a" "b".
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash in last place would have escaped the closing quote.
    if (++i == body.size()) return std::nullopt;
    switch (body[i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'e':
        out += '\x1b';
        break;
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case 'u':
      case 'U': {
        const size_t n = body[i] == 'u' ? 4 : 8;
        if (body.size() - i - 1 < n) return std::nullopt;
        const auto cp = hex(body.substr(i + 1, n));
        // Surrogates and values above 0x10FFFF are not characters and have no valid UTF-8 form.
        if (!cp || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return std::nullopt;
        text::AppendUtf8(out, char32_t(*cp));
        // Leaves i on the last digit; the loop's own ++i moves past it.
        i += n;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string withoutUnderscores(std::string_view v) {
  std::string out;
  for (const char c : v)
    if (c != '_') out += c;
  return out;
}

// A whole number grouped, or nothing when it does not read (or reads as "-0").
std::optional<std::string> groupedWhole(std::string_view digits) {
  // As an integer this would be 0 and lose its sign. ShownValue keeps the "-0" as written instead,
  // so "-0.25" shows as "-0,25".
  if (digits == "-0") return std::nullopt;
  const Result<int64_t> n = text::ParseInt(digits);
  if (!n) return std::nullopt;
  return text::Grouped(*n);
}

}  // namespace

std::string Unquoted(std::string_view v) {
  // The size is tested first: front() needs a character, and a lone quote would count as both
  // ends.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
    if (auto body = escaped(v.substr(1, v.size() - 2))) return *std::move(body);
    return std::string(v);
  }
  if (v.size() >= 2 && v.front() == '`' && v.back() == '`' &&
      v.substr(1, v.size() - 2).find('`') == std::string_view::npos)
    return std::string(v.substr(1, v.size() - 2));
  if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') return std::string(v.substr(1, v.size() - 2));
  return std::string(v);
}

std::string ShownValue(const studio::Option& option, std::string_view v) {
  const std::string_view kind = option.Kind;
  if (kind == "int") {
    if (auto shown = groupedWhole(withoutUnderscores(v))) return *shown;
    return std::string(v);
  }
  if (kind == "bool") return v == "true" ? "Sí" : "No";
  if (kind == "float") {
    const std::string plain = withoutUnderscores(v);
    const size_t point = plain.find('.');
    // Without a point this takes the whole text. "1234.50" splits into "1234" and "50" and ends as
    // "1.234,5"; "2.0" has nothing left after its zeros and shows as "2".
    const std::string whole = plain.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : plain.substr(point + 1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const std::string front = groupedWhole(whole).value_or(whole);
    return fraction.empty() ? front : front + "," + fraction;
  }
  if (kind == "text" || kind == "choice") {
    // Choice values are compared without their quotes; a value that no choice lists is shown as
    // its text.
    std::string text = Unquoted(v);
    for (const studio::Choice& c : option.Choices)
      if (c.Value == text) return c.Label;
    return text;
  }
  return std::string(v);
}

}  // namespace tarvik::studiomode
