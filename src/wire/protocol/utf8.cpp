#include "wire/protocol/utf8.h"

#include <cstdint>
#include <cstring>

namespace tarvik::protocol {

bool ValidUtf8(std::string_view text) {
  const auto* at = reinterpret_cast<const uint8_t*>(text.data());
  const auto* end = at + text.size();
  while (at < end) {
    // Most wire texts are ASCII: skip eight such bytes at a time.
    if (end - at >= 8) {
      uint64_t word;
      std::memcpy(&word, at, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        at += 8;
        continue;
      }
    }
    const uint8_t lead = *at;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    size_t size;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      size = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      size = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    if (size_t(end - at) < size) return false;
    if (at[1] < low || at[1] > high) return false;
    for (size_t i = 2; i < size; ++i) {
      if ((at[i] & 0xC0) != 0x80) return false;
    }
    at += size;
  }
  return true;
}

}  // namespace tarvik::protocol
