// Reading deflate data's bits from bytes held in memory, the lowest bit of each byte first, and
// its prefix codes through the tables of huffman.h.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/archive/huffman.h"

namespace tarvik::archive {

// Where the input stands: `bits` holds `count` bits not yet used, the lowest first. Above them
// it holds nothing, or the bits of the bytes that follow, which a refill puts there again. Kept
// by value in the fast loop, so that its fields stay in registers while bytes are written.
struct Bits {
  static constexpr uint64_t mask(unsigned n) { return (uint64_t{1} << n) - 1; }

  const uint8_t* in;
  const uint8_t* end;
  uint64_t bits = 0;
  unsigned count = 0;
  unsigned missing = 0;  // zero bytes read past the end of the input

  // With eight bytes of input left: tops the bits up to 56 or more.
  void refill() {
    uint64_t word;
    std::memcpy(&word, in, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    bits |= word << count;
    in += (63 - count) >> 3;
    count |= 56;
  }
  void refillCarefully() {
    while (count < 56) {
      if (in < end) {
        bits |= uint64_t{*in++} << count;
      } else {
        ++missing;
      }
      count += 8;
    }
  }
  void drop(unsigned n) {
    bits >>= n;
    count -= n;
  }
  // Some bits used were made up past the end of the input.
  bool cut() const { return count < 8 * missing; }
  // Puts the whole bytes held back into the input, after the rest of the current one.
  void toByte() {
    drop(count & 7);
    in -= (count >> 3) - missing;
    bits = 0;
    count = 0;
    missing = 0;
  }
  uint32_t take(const uint32_t* table, unsigned first) {
    uint32_t entry = table[bits & mask(first)];
    if (entry & huffman::kSubtable) {
      drop(first);
      entry = table[huffman::ValueOf(entry) + (bits & mask(huffman::ExtraOf(entry)))];
    }
    drop(huffman::LengthOf(entry));
    return entry;
  }
  unsigned extra(uint32_t entry) {
    const unsigned value = huffman::ValueOf(entry) + unsigned(bits & mask(huffman::ExtraOf(entry)));
    drop(huffman::ExtraOf(entry));
    return value;
  }
};

}  // namespace tarvik::archive
