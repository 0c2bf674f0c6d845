#include "foundation/archive/huffman.h"

#include <algorithm>
#include <array>

namespace tarvik::archive::huffman {
namespace {

constexpr int kLongestCode = 15;

struct Base {
  uint16_t base;
  uint8_t extra;
};

// Length symbols 257-285 and distance symbols 0-29: where each range begins and how many extra
// bits pick within it.
constexpr Base kLengths[] = {{3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},  {8, 0},  {9, 0},  {10, 0},
                             {11, 1},  {13, 1},  {15, 1},  {17, 1},  {19, 2}, {23, 2}, {27, 2}, {31, 2},
                             {35, 3},  {43, 3},  {51, 3},  {59, 3},  {67, 4}, {83, 4}, {99, 4}, {115, 4},
                             {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0}};
constexpr Base kDistances[] = {{1, 0},     {2, 0},     {3, 0},     {4, 0},      {5, 1},      {7, 1},
                               {9, 2},     {13, 2},    {17, 3},    {25, 3},     {33, 4},     {49, 4},
                               {65, 5},    {97, 5},    {129, 6},   {193, 6},    {257, 7},    {385, 7},
                               {513, 8},   {769, 8},   {1025, 9},  {1537, 9},   {2049, 10},  {3073, 10},
                               {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13}};

constexpr uint32_t entry(uint32_t kind, unsigned value, unsigned extra = 0) {
  return kind | uint32_t(extra) << 8 | uint32_t(value) << 16;
}

// What a symbol means, without its code's length.
uint32_t meaning(Alphabet alphabet, unsigned symbol) {
  switch (alphabet) {
    case Alphabet::kCodeLengths:
      return entry(kLiteral, symbol);
    case Alphabet::kLiterals:
      if (symbol < 256) return entry(kLiteral, symbol);
      if (symbol == 256) return entry(kEndOfBlock, 0);
      if (symbol - 257 < std::size(kLengths))
        return entry(kMatch, kLengths[symbol - 257].base, kLengths[symbol - 257].extra);
      return 0;  // 286 and 287 take part in the fixed code but mean nothing
    case Alphabet::kDistances:
      if (symbol < std::size(kDistances))
        return entry(kMatch, kDistances[symbol].base, kDistances[symbol].extra);
      return 0;  // 30 and 31, likewise
  }
  return 0;
}

unsigned firstLevelBits(Alphabet alphabet) {
  switch (alphabet) {
    case Alphabet::kCodeLengths:
      return kCodeLengthBits;
    case Alphabet::kLiterals:
      return kLiteralBits;
    case Alphabet::kDistances:
      return kDistanceBits;
  }
  return kLiteralBits;
}

// Codes are defined from their first bit down, and read from the low bit of the word up.
unsigned reversed(unsigned code, unsigned length) {
  unsigned out = 0;
  for (unsigned i = 0; i < length; ++i, code >>= 1) out = out << 1 | (code & 1);
  return out;
}

}  // namespace

bool Build(Alphabet alphabet, std::span<const uint8_t> lengths, std::span<uint32_t> table) {
  std::array<unsigned, kLongestCode + 1> count{};
  for (const uint8_t length : lengths) ++count[length];
  count[0] = 0;
  // The room left in the code space after each length: below zero, too many codes of that length.
  int left = 1;
  int longest = 0;
  for (int length = 1; length <= kLongestCode; ++length) {
    left = 2 * left - int(count[length]);
    if (left < 0) return false;
    if (count[length] != 0) longest = length;
  }
  if (left > 0 && longest > 0 && (alphabet == Alphabet::kCodeLengths || longest > 1)) return false;

  const unsigned first = firstLevelBits(alphabet);
  const unsigned second = unsigned(longest) > first ? unsigned(longest) - first : 0;
  // An unused entry is of no kind and one bit long: reading it needs a bit that is there.
  constexpr uint32_t kUnused = 1;
  std::fill_n(table.begin(), size_t{1} << first, kUnused);
  size_t nextLevel = size_t{1} << first;

  // Canonical codes: those of one length are consecutive in symbol order, and each length's
  // first code follows the last of the length before.
  std::array<unsigned, kLongestCode + 2> next{};
  for (int length = 1; length <= kLongestCode; ++length)
    next[length + 1] = (next[length] + count[length]) << 1;
  for (unsigned symbol = 0; symbol < lengths.size(); ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) continue;
    const unsigned code = reversed(next[length]++, length);
    const uint32_t meant = meaning(alphabet, symbol);
    if (length <= first) {
      for (size_t i = code; i < (size_t{1} << first); i += size_t{1} << length) table[i] = meant | length;
      continue;
    }
    uint32_t& pointer = table[code & ((1u << first) - 1)];
    if ((pointer & kSubtable) == 0) {
      pointer = entry(kSubtable, unsigned(nextLevel), second) | first;
      std::fill_n(table.begin() + ptrdiff_t(nextLevel), size_t{1} << second, kUnused);
      nextLevel += size_t{1} << second;
    }
    const size_t level = ValueOf(pointer);
    const unsigned rest = length - first;
    for (size_t i = code >> first; i < (size_t{1} << second); i += size_t{1} << rest)
      table[level + i] = meant | rest;
  }
  return true;
}

}  // namespace tarvik::archive::huffman
