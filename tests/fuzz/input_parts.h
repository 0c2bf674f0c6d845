// Splitting a fuzz input into texts: the targets that read several documents from one input
// take them in turn, each ended by a zero byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarvik::fuzz {

// The text before the next zero byte; leaves in `input` what follows that byte.
inline std::string_view NextPart(std::span<const uint8_t>& input) {
  const size_t n = static_cast<size_t>(std::ranges::find(input, uint8_t{0}) - input.begin());
  const std::string_view part(reinterpret_cast<const char*>(input.data()), n);
  input = input.subspan(std::min(n + 1, input.size()));
  return part;
}

}  // namespace tarvik::fuzz
