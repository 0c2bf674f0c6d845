// Quoting and listing texts for messages and hashes. Quote's bytes enter content hashes, so its
// escapes are fixed exactly:
//   - the text goes between double quotes; `"` and `\` get a backslash before them;
//   - \a \b \f \n \r \t \v for those seven controls;
//   - bytes that are not valid UTF-8 and non-printable code points below 128 as \xNN;
//   - other non-printable code points as \uNNNN, or \UNNNNNNNN above U+FFFF (lower-case hex);
//   - printable code points (IsPrint of unicode.h) as they are.
// fmt can print these through the small wrappers at the end: Errorf("no key {}", text::Q(name)).
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

namespace tarvik::text {

std::string Quote(std::string_view text);
void AppendQuoted(std::string& out, std::string_view text);
// Quotes at most the first `limit` code points (an invalid byte counts as one).
std::string QuotePrefix(std::string_view text, size_t limit);
// The first `limit` code points of a text, unquoted.
std::string_view Prefix(std::string_view text, size_t limit);

// Texts listed as "[a b c]", each as it is, joined by single blanks; "[]" when empty.
std::string List(std::span<const std::string> items);
std::string List(std::span<const std::string_view> items);
std::string List(std::initializer_list<std::string_view> items);

// For fmt: text::Q(s) prints Quote(s); text::Q(s, 16) prints QuotePrefix(s, 16).
struct Q {
  std::string_view Text;
  size_t Limit = static_cast<size_t>(-1);
  Q(std::string_view text, size_t limit = static_cast<size_t>(-1)) : Text(text), Limit(limit) {}
};

}  // namespace tarvik::text

template <>
struct fmt::formatter<tarvik::text::Q> {
  constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
  template <class Context>
  auto format(const tarvik::text::Q& q, Context& ctx) const {
    const std::string text = tarvik::text::QuotePrefix(q.Text, q.Limit);
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};
