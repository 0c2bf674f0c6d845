/*
 * Reads versions into three numbers and tests them against ranges. Satisfies cuts a range at its
 * commas, takes the operator off each constraint, reads the remainder with ParseVersion and lets
 * holds compare the two; Admits reduces the outcome to a bool.
 */
#include "model/stack/version.h"

#include <functional>
#include <string>
#include <utility>

#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "foundation/text/words.h"

namespace tarvik::stack {

namespace {

// Tested in this order against the start of a constraint, so that ">=" is not read as ">".
enum class Op { kAtLeast, kAtMost, kAbove, kBelow, kEqual, kCaret, kTilde };
constexpr std::pair<std::string_view, Op> kOperators[] = {
    {">=", Op::kAtLeast}, {"<=", Op::kAtMost}, {">", Op::kAbove}, {"<", Op::kBelow},
    {"=", Op::kEqual},    {"^", Op::kCaret},   {"~", Op::kTilde},
};

bool holds(Op op, const Version& v, const Version& c) {
  const int order = v < c ? -1 : (v > c ? 1 : 0);
  switch (op) {
    case Op::kAtLeast:
      return order >= 0;
    case Op::kAtMost:
      return order <= 0;
    case Op::kAbove:
      return order > 0;
    case Op::kBelow:
      return order < 0;
    case Op::kEqual:
      return order == 0;
    case Op::kCaret:
      return order >= 0 && v[0] == c[0];
    case Op::kTilde:
      return order >= 0 && v[0] == c[0] && v[1] == c[1];
  }
  return false;
}

}  // namespace

Result<Version> ParseVersion(std::string_view text) {
  std::string_view rest = text::TrimSpace(text);
  Version version{};
  for (size_t part = 0;; ++part) {
    const size_t dot = rest.find('.');
    auto number = text::ParseInt(rest.substr(0, dot));
    if (part >= version.size() || !number || *number < 0) return Fail("version {}", text::Quote(text));
    version[part] = *number;
    if (dot == std::string_view::npos) return version;
    rest.remove_prefix(dot + 1);
  }
}

Result<bool> Satisfies(std::string_view version, std::string_view range) {
  TRY(const Version v, ParseVersion(version));
  for (size_t start = 0;;) {
    const size_t comma = range.find(',', start);
    // Without a further comma the length is still larger than what is left, and substr stops at
    // the end. After a trailing comma start equals the size, which gives an empty constraint.
    std::string_view constraint = text::TrimSpace(range.substr(start, comma - start));
    Op op = Op::kEqual;
    for (const auto& [name, value] : kOperators) {
      if (constraint.starts_with(name)) {
        op = value;
        constraint = text::TrimSpace(constraint.substr(name.size()));
        break;
      }
    }
    TRY(const Version c, ParseVersion(constraint));
    if (!holds(op, v, c)) return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

bool Admits(std::string_view version, std::string_view range) {
  auto result = Satisfies(version, range);
  return result && *result;
}

}  // namespace tarvik::stack
