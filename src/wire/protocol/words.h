// The split of extension payloads and commands into words at white space, Unicode spaces
// included.
#pragma once

#include <string_view>
#include <vector>

namespace tarvik::protocol {

std::vector<std::string_view> SplitWords(std::string_view text);

}  // namespace tarvik::protocol
