// Texts for tests of decode budgets: a list of zeros as dense as JSON and TOML can write one, a
// few bytes of text for each value that a parser would make.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik::text::testing {

// `before`, then `values` zeros separated by commas, then `after`.
inline std::string DenseList(std::string_view before, size_t values, std::string_view after) {
  std::string out(before);
  out.reserve(before.size() + 2 * values + after.size());
  for (size_t i = 0; i < values; ++i) out += i == 0 ? "0" : ",0";
  out += after;
  return out;
}

}  // namespace tarvik::text::testing
