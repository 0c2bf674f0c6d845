// The small cryptographic pieces that tie a game server, its TLS certificate and its players
// together, all on Ed25519 and SHA-256: key files made on first use, one-time login tickets
// signed by an issuer, the check of a server's proof that the certificate it presented is its
// own, and public keys in hexadecimal.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/crypto/ed25519.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::identity {

// Seconds a ticket is valid from its issue.
inline constexpr int64_t kTicketSeconds = 300;

// The key pair whose seed the file holds, as 64 hexadecimal digits and a line feed (white
// space around the digits and upper-case digits are accepted). A missing file is made, with its
// folder (0700), holding a new key (0600). Two first calls at once agree on one key: the new
// file is linked into place only where none exists, and a key file is never rewritten.
Result<crypto::KeyPair> LoadOrCreateKey(const files::Path& path);

// A one-time login ticket: the claims as compact JSON in base64url, a dot, and the issuer's
// signature over that text in base64url (both without padding).
Result<std::string> Issue(const crypto::PrivateKey& issuer, std::string_view account, std::string_view name,
                          std::string_view audience, std::string_view serverKeyFingerprint,
                          std::chrono::system_clock::time_point issued);

// The text a server signs to prove a TLS certificate its own: "vexal tls", a line feed, and the
// certificate's fingerprint.
std::string TlsMessage(std::string_view fingerprint);
// Whether the proof is the key's signature of TlsMessage(fingerprint). A key that is not 32
// bytes or a proof that is not 64 bytes simply fails.
bool CheckTLS(std::span<const std::byte> publicKey, std::string_view fingerprint,
              std::span<const std::byte> proof);
// The same check over the key and proof as a greeting's fields carry them.
inline bool CheckTLS(std::span<const uint8_t> publicKey, std::string_view fingerprint,
                     std::span<const uint8_t> proof) {
  return CheckTLS(std::as_bytes(publicKey), fingerprint, std::as_bytes(proof));
}

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string Fingerprint(std::span<const std::byte> bytes);
std::string Fingerprint(std::string_view bytes);

// A public key from 64 hexadecimal digits, white space around them allowed.
Result<crypto::PublicKey> ParseKey(std::string_view text);

}  // namespace tarvik::identity
