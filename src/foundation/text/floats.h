// The four ways numbers are written as text. All take the shortest digits that read back to the
// same value (of a float when the value is a float) and differ only in the layout:
//
//   FormatG      messages and %v: exponent form when the decimal exponent of the first digit is
//                below -4 or at least 6, with a sign and at least two digits: 1e+06, 1.5e-05,
//                123456.5, 0.0001; +Inf, -Inf, NaN.
//   FormatJson   JSON numbers: exponent form only below 1e-6 or from 1e21 on: 1e-7, 1e+21,
//                0.000001, 100000000000000000000; no ".0" on whole numbers. NaN and infinities
//                have no JSON form and fail with "json: unsupported value: NaN" (+Inf, -Inf).
//                FormatJsonFloat is the same but keeps a float a float for readers that tell
//                the two apart: a whole number gets ".0" (1.0, -0.0, 100000000000000000000.0).
//   FormatPlain  never an exponent: 1000000, 0.0000001.
//   FormatLuau   the script host's number text (values as host code shows them to scripts,
//                string properties): "inf", "-inf", "nan"; a whole number below 1e15 in
//                magnitude as an integer (-0 as "0"); anything else as FormatG. The engine's
//                own tostring differs: 1e15 gives "1000000000000000", 1234567.5 "1234567.5".
#pragma once

#include <algorithm>
#include <string>

#include "foundation/error/error.h"

namespace tarvik::text {

std::string FormatG(double value);
std::string FormatG(float value);
Result<std::string> FormatJson(double value);
Result<std::string> FormatJson(float value);
Result<std::string> FormatJsonFloat(double value);
Result<std::string> FormatJsonFloat(float value);
std::string FormatPlain(double value);
std::string FormatPlain(float value);
std::string FormatLuau(double value);

// For fmt: text::G(x) prints FormatG(x).
struct G {
  double Value;
};

}  // namespace tarvik::text

template <>
struct fmt::formatter<tarvik::text::G> {
  constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
  template <class Context>
  auto format(const tarvik::text::G& g, Context& ctx) const {
    const std::string text = tarvik::text::FormatG(g.Value);
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};
