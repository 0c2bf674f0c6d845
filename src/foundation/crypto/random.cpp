/*
 * Fills buffers with random bytes from OpenSSL, reporting failure as an error; RandomBytes
 * allocates a buffer and fills it through FillRandom.
 */
#include "foundation/crypto/random.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <climits>

namespace tarvik::crypto {

Result<void> FillRandom(std::span<std::byte> out) {
  // RAND_bytes takes an int count; large requests go in pieces.
  while (!out.empty()) {
    // A request of 3,000,000,000 bytes becomes pieces of 2,147,483,647 and 852,516,353. An empty
    // span skips the loop and succeeds.
    const size_t piece = std::min<size_t>(out.size(), INT_MAX);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(piece)) != 1) {
      char reason[256] = "unknown reason";
      ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
      return Fail("crypto: no secure random bytes: {}", reason);
    }
    out = out.subspan(piece);
  }
  return {};
}

Result<std::vector<std::byte>> RandomBytes(size_t count) {
  std::vector<std::byte> out(count);
  TRY_VOID(FillRandom(out));
  return out;
}

}  // namespace tarvik::crypto
