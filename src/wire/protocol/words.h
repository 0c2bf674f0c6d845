// The small text helpers of the protocol: a quoter for messages, and of the extension payloads: one decimal
// integer reader (an optional the readers of the extension payloads: one decimal integer reader (an optional
// sign, then digits, nothing else) and a split at white space, including Unicode spaces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::protocol {

std::optional<int64_t> ParseInteger(std::string_view text);
std::vector<std::string_view> SplitWords(std::string_view text);

// The text in double quotes with backslash escapes for quotes, backslashes, control characters
// and bytes that are not UTF-8; other characters stay as they are.
std::string Quote(std::string_view text);

}  // namespace tarvik::protocol
