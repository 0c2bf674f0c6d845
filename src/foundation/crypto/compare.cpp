/*
 * Compares two byte runs for equality; the text form views its characters as bytes and hands them
 * to the span form.
 */
#include "foundation/crypto/compare.h"

#include <openssl/crypto.h>

namespace tarvik::crypto {

bool ConstantTimeEqual(std::span<const std::byte> a, std::span<const std::byte> b) {
  if (a.size() != b.size()) return false;
  // Empty spans may hold null pointers, so they are settled before the library call.
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  return ConstantTimeEqual(std::as_bytes(std::span(a.data(), a.size())),
                           std::as_bytes(std::span(b.data(), b.size())));
}

}  // namespace tarvik::crypto
