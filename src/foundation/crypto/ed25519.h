// Ed25519 signatures: keys, signing and verifying. Keys and signatures are fixed-size byte
// arrays; bytes from outside are turned into them once, by the From functions, which check the
// length.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::crypto {

inline constexpr ErrorKind kBadKey{"crypto: bad key"};

struct PublicKey {
  std::array<std::byte, 32> Bytes{};
  bool operator==(const PublicKey&) const = default;
  static Result<PublicKey> From(std::span<const std::byte> bytes);
};

// The 32-byte seed from which the signing key and its public key follow.
struct PrivateKey {
  std::array<std::byte, 32> Seed{};
  static Result<PrivateKey> From(std::span<const std::byte> seed);
};

struct Signature {
  std::array<std::byte, 64> Bytes{};
  bool operator==(const Signature&) const = default;
  static Result<Signature> From(std::span<const std::byte> bytes);
};

struct KeyPair {
  PrivateKey Private;
  PublicKey Public;
};

// A new key pair from the system's secure random source.
Result<KeyPair> GenerateKeyPair();
PublicKey PublicKeyOf(const PrivateKey& key);

Signature Sign(const PrivateKey& key, std::span<const std::byte> message);
Signature Sign(const PrivateKey& key, std::string_view message);

// True only for a valid signature of exactly this message by this key.
bool Verify(const PublicKey& key, std::span<const std::byte> message, const Signature& signature);
bool Verify(const PublicKey& key, std::string_view message, const Signature& signature);

}  // namespace tarvik::crypto
