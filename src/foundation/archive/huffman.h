// Lookup tables for the prefix codes of deflate data, read one bit at a time from the low end of
// a word: the next bits index a first-level table, which for most codes gives the symbol at once;
// a longer code finds there the place of a second-level table indexed by the bits after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvik::archive::huffman {

// An entry: bits 0-7 the code's length (in a second-level table, what remains of it), 8-11 the
// count of extra bits that follow the code, 12-15 its kind, 16-31 its value. A literal's value
// is its byte (or, for the code-length alphabet, its symbol); a match's the base of its length
// or distance. A pointer to a second level has the first level's width as its length, the
// second level's width as its extra bits and the level's index as its value. An entry of no
// kind is a code the data may not use.
inline constexpr uint32_t kLiteral = 1u << 12;
inline constexpr uint32_t kMatch = 2u << 12;
inline constexpr uint32_t kEndOfBlock = 4u << 12;
inline constexpr uint32_t kSubtable = 8u << 12;

constexpr unsigned LengthOf(uint32_t entry) { return entry & 0xff; }
constexpr unsigned ExtraOf(uint32_t entry) { return (entry >> 8) & 0xf; }
constexpr unsigned ValueOf(uint32_t entry) { return entry >> 16; }

enum class Alphabet { kCodeLengths, kLiterals, kDistances };

// First-level widths, and room for the largest table: a second level of at most 2^(15 - width)
// entries for each code longer than the first level.
inline constexpr unsigned kCodeLengthBits = 7;
inline constexpr unsigned kLiteralBits = 11;
inline constexpr unsigned kDistanceBits = 8;
inline constexpr size_t kCodeLengthTableSize = size_t{1} << kCodeLengthBits;
inline constexpr size_t kLiteralTableSize =
    (size_t{1} << kLiteralBits) + 288 * (size_t{1} << (15 - kLiteralBits));
inline constexpr size_t kDistanceTableSize =
    (size_t{1} << kDistanceBits) + 32 * (size_t{1} << (15 - kDistanceBits));

// Fills `table` (of the alphabet's size above) for the code lengths of the symbols in order.
// False when the lengths over-subscribe the code, or leave it incomplete: only a code with no
// codes at all, or a literal or distance code of a single one-bit code, may be incomplete. Its
// unused entries are then of no kind, one bit long, and of value 0.
bool Build(Alphabet alphabet, std::span<const uint8_t> lengths, std::span<uint32_t> table);

}  // namespace tarvik::archive::huffman
