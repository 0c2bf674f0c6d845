/*
 * Turns bytes into hexadecimal and base64 text and back. The writers make room for the whole
 * result at once and fill it in place after whatever `out` already holds. One encoder and one
 * decoder serve both base64 forms, told apart by alphabet and padding. The parsers refuse
 * malformed text with kBadEncoding, naming the length or position at fault.
 */
#include "foundation/text/encoding.h"

#include <array>

namespace tarvik::text {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Must agree exactly with what appendBase64 writes, since that goes through a raw pointer. Five
// bytes take 8 characters with padding and 7 without: 4 for the full group, 3 for the two bytes
// left.
size_t base64Size(size_t bytes, bool pad) {
  return pad ? (bytes + 2) / 3 * 4 : bytes / 3 * 4 + (bytes % 3 ? bytes % 3 + 1 : 0);
}

// Written through a pointer into room made at once: appending a character at a time costs a
// check of the capacity for each.
void appendBase64(std::string& out, std::span<const std::byte> bytes, std::string_view alphabet, bool pad) {
  const size_t at = out.size();
  out.resize(at + base64Size(bytes.size(), pad));
  char* put = out.data() + at;
  const char* symbols = alphabet.data();
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]);
    put[0] = symbols[(v >> 18) & 0x3F];
    put[1] = symbols[(v >> 12) & 0x3F];
    put[2] = symbols[(v >> 6) & 0x3F];
    put[3] = symbols[v & 0x3F];
    put += 4;
  }
  const size_t rest = bytes.size() - i;
  // One byte left gives two symbols and "==", two bytes give three symbols and "="; the unused low
  // bits of the last symbol are zero, as decode64 demands.
  if (rest > 0) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
    *put++ = symbols[(v >> 18) & 0x3F];
    *put++ = symbols[(v >> 12) & 0x3F];
    if (rest == 2) *put++ = symbols[(v >> 6) & 0x3F];
    if (pad)
      for (size_t p = rest; p < 3; ++p) *put++ = '=';
  }
}

std::string base64(std::span<const std::byte> bytes, std::string_view alphabet, bool pad) {
  std::string out;
  appendBase64(out, bytes, alphabet, pad);
  return out;
}

using Table = std::array<int8_t, 256>;

// Maps each character to its value, -1 for those outside the alphabet. "=" is outside both, so a
// stray one is refused like any bad character. The index is unsigned because a plain char may be
// negative.
Table tableOf(std::string_view alphabet) {
  Table table;
  table.fill(-1);
  for (size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = int8_t(i);
  return table;
}

// Decodes groups of four symbols; `padded` wants "=" to complete the last group, otherwise the
// last group may be short. Bits left over in the last symbol must be zero, so each text has one
// meaning.
Result<std::vector<std::byte>> decode64(std::string_view text, const Table& table, bool padded) {
  if (padded) {
    if (text.size() % 4 != 0)
      return Fail(kBadEncoding, "base64: length {} is not a multiple of 4", text.size());
    // Takes off two "=" at most; a third stays in the text and fails the lookup below.
    size_t pads = 0;
    while (pads < 2 && pads < text.size() && text[text.size() - 1 - pads] == '=') ++pads;
    text.remove_suffix(pads);
  }
  // A lone symbol carries six bits, too few for a byte. Padded text cannot get here with such a
  // length.
  if (text.size() % 4 == 1) return Fail(kBadEncoding, "base64: length {} cannot be", text.size());
  std::vector<std::byte> out;
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int8_t v = table[static_cast<unsigned char>(text[i])];
    if (v < 0) return Fail(kBadEncoding, "base64: bad character at {}", i);
    // Never cleared: old bits fall off the top of the unsigned value, and only the low `bits`
    // bits, at most 12, still count.
    acc = acc << 6 | static_cast<uint8_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(std::byte((acc >> bits) & 0xFF));
    }
  }
  // "Zg" decodes to "f" with four zero bits over; "Zh" would give the same byte but leaves 0001,
  // so it is refused.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0)
    return Fail(kBadEncoding, "base64: bad character at {}", text.size() - 1);
  return out;
}

}  // namespace

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Hex(std::span<const std::byte> bytes) {
  std::string out;
  AppendHex(out, bytes);
  return out;
}

void AppendHex(std::string& out, std::span<const std::byte> bytes) {
  const size_t at = out.size();
  out.resize(at + bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    out[at + 2 * i] = kHexDigits[uint8_t(bytes[i]) >> 4];
    out[at + 2 * i + 1] = kHexDigits[uint8_t(bytes[i]) & 0xF];
  }
}

std::string Hex(std::string_view bytes) { return Hex(AsBytes(bytes)); }

Result<std::vector<std::byte>> ParseHex(std::string_view text) {
  if (text.size() % 2 != 0) return Fail(kBadEncoding, "hex: odd length {}", text.size());
  std::vector<std::byte> out(text.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int high = HexValue(text[2 * i]), low = HexValue(text[2 * i + 1]);
    // Must come before the shift, as HexValue gives -1 for a bad digit. The first bad one is
    // named: "0g" fails at 1.
    if (high < 0 || low < 0) return Fail(kBadEncoding, "hex: bad digit at {}", high < 0 ? 2 * i : 2 * i + 1);
    out[i] = std::byte(high << 4 | low);
  }
  return out;
}

std::string Base64(std::span<const std::byte> bytes) { return base64(bytes, kStandard, true); }
void AppendBase64(std::string& out, std::span<const std::byte> bytes) {
  appendBase64(out, bytes, kStandard, true);
}
std::string Base64(std::string_view bytes) { return Base64(AsBytes(bytes)); }
std::string Base64Url(std::span<const std::byte> bytes) { return base64(bytes, kUrl, false); }
std::string Base64Url(std::string_view bytes) { return Base64Url(AsBytes(bytes)); }

Result<std::vector<std::byte>> ParseBase64(std::string_view text, bool ignoreLineBreaks) {
  // Built on the first call and shared by later ones; the language makes this happen once even
  // when threads arrive together.
  static const Table table = tableOf(kStandard);
  // Copies only when there is a break to remove. Length and error positions then refer to the text
  // without its breaks.
  if (ignoreLineBreaks && text.find_first_of("\r\n") != std::string_view::npos) {
    std::string kept;
    for (const char c : text)
      if (c != '\r' && c != '\n') kept += c;
    return decode64(kept, table, true);
  }
  return decode64(text, table, true);
}

Result<std::vector<std::byte>> ParseBase64Url(std::string_view text) {
  static const Table table = tableOf(kUrl);
  return decode64(text, table, false);
}

}  // namespace tarvik::text
