// Adler-32 (RFC 1950), sixteen bytes a step with SSE2 where the processor has it. Over a run
// of n bytes x0..x(n-1) the first sum grows by the bytes and the second by n times the first sum
// before the run and by (n - i) * xi: both are kept in vectors across a block, and reduced
// modulo 65521 once a block, short enough (5552 bytes) that nothing overflows 32 bits.
#include <algorithm>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TARVIK_ADLER_SSE2 1
#endif

#include "foundation/archive/deflate.h"

namespace tarvik::archive {
namespace {

constexpr uint32_t kModulus = 65521;
constexpr size_t kBlock = 5552;

void bytewise(const uint8_t* at, size_t n, uint32_t& first, uint32_t& second) {
  for (const uint8_t* const end = at + n; at < end; ++at) {
    first += *at;
    second += first;
  }
}

#ifdef TARVIK_ADLER_SSE2
uint32_t sumLanes(__m128i lanes) {
  lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
  lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
  return uint32_t(_mm_cvtsi128_si32(lanes));
}

// A whole number of sixteen-byte steps, at most a block's worth.
void steps(const uint8_t* at, size_t n, uint32_t& first, uint32_t& second) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lowWeights = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
  const __m128i highWeights = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
  __m128i bytes = zero;     // the bytes' sum, in the low half of two 64-bit lanes
  __m128i before = zero;    // the sum of `bytes` as it stood before each step
  __m128i weighted = zero;  // each byte times its distance from its step's end
  for (const uint8_t* const end = at + n; at < end; at += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    before = _mm_add_epi32(before, bytes);
    bytes = _mm_add_epi32(bytes, _mm_sad_epu8(x, zero));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), lowWeights));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), highWeights));
  }
  const uint64_t grown =
      uint64_t(second) + uint64_t(first) * n + 16 * uint64_t(sumLanes(before)) + sumLanes(weighted);
  first += sumLanes(bytes);
  second = uint32_t(grown % kModulus);
}
#endif

}  // namespace

uint32_t Adler32(std::span<const std::byte> bytes, uint32_t running) {
  const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t left = bytes.size();
  uint32_t first = running & 0xffff, second = running >> 16;
  while (left > 0) {
    const size_t n = std::min(left, kBlock);
#ifdef TARVIK_ADLER_SSE2
    const size_t whole = n & ~size_t{15};
    steps(at, whole, first, second);
    bytewise(at + whole, n - whole, first, second);
#else
    bytewise(at, n, first, second);
#endif
    first %= kModulus;
    second %= kModulus;
    at += n;
    left -= n;
  }
  return second << 16 | first;
}

}  // namespace tarvik::archive
