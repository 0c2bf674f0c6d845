// Hexadecimal and unpadded base64url, as keys, fingerprints and tickets write them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::identity {

std::string Hex(std::span<const std::byte> bytes);
// Either letter case; nothing for an odd length or a character that is not a digit.
std::optional<std::vector<std::byte>> FromHex(std::string_view text);
std::string Base64Url(std::span<const std::byte> bytes);
// White space as the ASCII trim of key files sees it.
std::string_view TrimSpace(std::string_view text);

}  // namespace tarvik::identity
