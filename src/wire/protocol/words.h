// The small text readers of the extension payloads: one decimal integer reader (an optional
// sign, then digits, nothing else) and a split at white space, including Unicode spaces.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarvik::protocol {

std::optional<int64_t> ParseInteger(std::string_view text);
std::vector<std::string_view> SplitWords(std::string_view text);

}  // namespace tarvik::protocol
