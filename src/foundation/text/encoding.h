// Binary data as text: hexadecimal (written in lower case, read in either case), standard base64
// with "=" padding, and URL-safe base64 without padding (signatures and nonces).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"

namespace tarvik::text {

inline constexpr ErrorKind kBadEncoding{"text: bad encoding"};

std::string Hex(std::span<const std::byte> bytes);
// Hex's digits added to the end of `out`, for callers that build one long text.
void AppendHex(std::string& out, std::span<const std::byte> bytes);
std::string Hex(std::string_view bytes);
Result<std::vector<std::byte>> ParseHex(std::string_view text);
// The value of one hexadecimal digit of either case, or -1 for any other character.
int HexValue(char c);

// Standard alphabet, padded to a multiple of four.
std::string Base64(std::span<const std::byte> bytes);
std::string Base64(std::string_view bytes);
// Base64's text added to the end of `out`, for callers that build one long text.
void AppendBase64(std::string& out, std::span<const std::byte> bytes);
// Reads the padded standard form; with `ignoreLineBreaks`, \r and \n anywhere are skipped.
Result<std::vector<std::byte>> ParseBase64(std::string_view text, bool ignoreLineBreaks = false);

// URL-safe alphabet ("-" and "_"), no padding: 64 bytes give 86 characters, 16 give 22.
std::string Base64Url(std::span<const std::byte> bytes);
std::string Base64Url(std::string_view bytes);
Result<std::vector<std::byte>> ParseBase64Url(std::string_view text);

// Views of bytes as a text and back, for the many callers that hold one and need the other.
inline std::span<const std::byte> AsBytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}
inline std::string_view AsText(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tarvik::text
