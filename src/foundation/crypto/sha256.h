// SHA-256 over bytes that arrive in pieces (a file read in chunks, lines of a listing), all at
// once, or from a stream. Digests are raw bytes; their hexadecimal text is text's business.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/crypto/hasher.h"
#include "foundation/error/error.h"
#include "foundation/files/stream.h"

namespace tarvik::crypto {

using Sha256 = Hasher<DigestKind::Sha256, 32>;
using Sha256Digest = Sha256::Digest;

Sha256Digest Sha256Of(std::span<const std::byte> bytes);
Sha256Digest Sha256Of(std::string_view bytes);

// The digest of everything the stream yields up to its end, and how many bytes that was.
struct StreamDigest {
  Sha256Digest Digest{};
  int64_t Size = 0;
};
Result<StreamDigest> Sha256Of(files::Reader& stream);

}  // namespace tarvik::crypto
