// The stand-in's check of a one-time login ticket: the issuer's signature, the audience, the
// server key it names and its expiry. Single use of the nonce is the server's to keep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/crypto/ed25519.h"
#include "foundation/error/error.h"

namespace tarvik::standin {

struct Claims {
  std::string Sub;
  std::string Name;
  std::string Aud;
  std::string SrvKey;
  int64_t Iat = 0;
  int64_t Exp = 0;
  std::string Nonce;
};

// The ticket's claims when it holds for `audience` and `serverKey` (the fingerprint of the
// server's public key) at `nowUnix`, else an error saying which check failed.
Result<Claims> CheckTicket(std::string_view ticket, const crypto::PublicKey& issuer,
                           std::string_view audience, std::string_view serverKey, int64_t nowUnix);

}  // namespace tarvik::standin
