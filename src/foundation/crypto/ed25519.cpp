/*
 * Makes Ed25519 keys, signs and verifies through OpenSSL's EVP interface. Keys are kept as raw
 * bytes, and each call builds a temporary OpenSSL key from them, which its smart pointer frees on
 * every return path. Wrong input lengths come back as kBadKey errors and a failed verification as
 * false, while a failure in deriving a public key or signing ends the program. The text overloads
 * view their characters as bytes and join the span versions.
 */
#include "foundation/crypto/ed25519.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "foundation/crypto/random.h"

namespace tarvik::crypto {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, ContextFree>;

const unsigned char* raw(std::span<const std::byte> bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

// A valid 32-byte seed always makes a key; failing here means OpenSSL itself is unusable.
[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "crypto: Ed25519 %s failed inside OpenSSL\n", what);
  std::abort();
}

KeyPtr privateKey(const PrivateKey& key) {
  KeyPtr made(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, raw(key.Seed), key.Seed.size()));
  if (!made) broken("key");
  return made;
}

// The size is checked before copying, since the copy would otherwise overrun the N-byte array. A
// 31-byte public key gives "crypto: public key of 31 bytes, want 32".
template <size_t N>
Result<std::array<std::byte, N>> exactly(std::span<const std::byte> bytes, const char* what) {
  if (bytes.size() != N) return Fail(kBadKey, "crypto: {} of {} bytes, want {}", what, bytes.size(), N);
  std::array<std::byte, N> out{};
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

std::span<const std::byte> bytesOf(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

}  // namespace

Result<PublicKey> PublicKey::From(std::span<const std::byte> bytes) {
  TRY(auto array, exactly<32>(bytes, "public key"));
  return PublicKey{array};
}

Result<PrivateKey> PrivateKey::From(std::span<const std::byte> seed) {
  TRY(auto array, exactly<32>(seed, "private key"));
  return PrivateKey{array};
}

Result<Signature> Signature::From(std::span<const std::byte> bytes) {
  TRY(auto array, exactly<64>(bytes, "signature"));
  return Signature{array};
}

Result<KeyPair> GenerateKeyPair() {
  KeyPair pair;
  // The seed must be filled before the public key is derived from it; if the random source fails,
  // no pair is returned.
  TRY_VOID(FillRandom(pair.Private.Seed));
  pair.Public = PublicKeyOf(pair.Private);
  return pair;
}

PublicKey PublicKeyOf(const PrivateKey& key) {
  const KeyPtr made = privateKey(key);
  PublicKey out;
  // Goes in as the room available and comes back as the bytes written, hence the second check
  // against the array size.
  size_t length = out.Bytes.size();
  if (EVP_PKEY_get_raw_public_key(made.get(), reinterpret_cast<unsigned char*>(out.Bytes.data()), &length) !=
          1 ||
      length != out.Bytes.size()) {
    broken("public key");
  }
  return out;
}

Signature Sign(const PrivateKey& key, std::span<const std::byte> message) {
  const KeyPtr made = privateKey(key);
  const ContextPtr context(EVP_MD_CTX_new());
  Signature out;
  size_t length = out.Bytes.size();
  // The digest argument is null because Ed25519 does its own hashing inside. For the same reason
  // the message goes in whole, through the one-shot EVP_DigestSign, rather than in pieces.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, made.get()) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(out.Bytes.data()), &length, raw(message),
                     message.size()) != 1 ||
      length != out.Bytes.size()) {
    broken("signing");
  }
  return out;
}

Signature Sign(const PrivateKey& key, std::string_view message) { return Sign(key, bytesOf(message)); }

// False also covers a context that could not be made or initialised, so a caller cannot tell such
// a failure from a bad signature.
bool Verify(const PublicKey& key, std::span<const std::byte> message, const Signature& signature) {
  // Some public keys (points not on the curve) are refused here already: they verify nothing.
  const KeyPtr made(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw(key.Bytes), key.Bytes.size()));
  if (!made) return false;
  const ContextPtr context(EVP_MD_CTX_new());
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, made.get()) != 1)
    return false;
  // Only 1 means verified. OpenSSL may return 0 or a negative value on failure, and a negative one
  // would count as true if converted straight to bool.
  return EVP_DigestVerify(context.get(), raw(signature.Bytes), signature.Bytes.size(), raw(message),
                          message.size()) == 1;
}

bool Verify(const PublicKey& key, std::string_view message, const Signature& signature) {
  return Verify(key, bytesOf(message), signature);
}

}  // namespace tarvik::crypto
