#include "foundation/text/grouped.h"

namespace tarvik::text {

std::string Grouped(int64_t value) {
  // The magnitude as unsigned, so that the lowest int64_t has one too.
  uint64_t n = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(n);
  std::string out;
  if (value < 0) out.push_back('-');
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace tarvik::text
