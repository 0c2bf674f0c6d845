#include "model/packs/piped_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"

namespace tarvik::packs {
namespace {

std::string bytesOf(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  for (char& c : out) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return out;
}

// Streams of every size that matters (empty, one byte, exactly a buffer, several buffers and a
// part), handed over in pieces of odd sizes, come out as their own digests and in their order,
// however far the reader runs ahead of the hashing.
TEST(PipedHash, DigestsEveryStreamInOrderWhateverItsPieces) {
  const std::vector<size_t> sizes = {0, 1, size_t{1} << 20, (size_t{7} << 19) + 3, 17, 5'000'000};
  const std::vector<size_t> pieces = {1, 4096, 333'333, size_t{1} << 20};
  for (const size_t piece : pieces) {
    SCOPED_TRACE(piece);
    PipedHash hasher;
    std::vector<std::string> want, got;
    for (size_t s = 0; s < sizes.size(); ++s) {
      const std::string stream = bytesOf(sizes[s], uint32_t(s + 1));
      want.push_back(text::Hex(crypto::Sha256Of(stream)));
      if (piece == 1 && stream.size() > 4096) {  // byte by byte only for the small ones
        want.pop_back();
        continue;
      }
      for (size_t at = 0; at < stream.size();) {
        const std::span<std::byte> buffer = hasher.Next();
        const size_t n = std::min({piece, buffer.size(), stream.size() - at});
        std::memcpy(buffer.data(), stream.data() + at, n);
        hasher.Push(n);
        at += n;
      }
      hasher.End();
      for (std::string& digest : hasher.Take()) got.push_back(std::move(digest));
    }
    for (std::string& digest : hasher.Finish()) got.push_back(std::move(digest));
    EXPECT_EQ(got, want);
    EXPECT_TRUE(hasher.Finish().empty());  // nothing is handed out twice
  }
}

// Dropping a hasher with pieces still queued, mid-stream, neither hangs nor crashes.
TEST(PipedHash, StopsWithWorkLeft) {
  for (int i = 0; i < 20; ++i) {
    PipedHash hasher;
    for (int k = 0; k < 3; ++k) {
      (void)hasher.Next();
      hasher.Push(size_t{1} << 20);
    }
  }
}

}  // namespace
}  // namespace tarvik::packs
