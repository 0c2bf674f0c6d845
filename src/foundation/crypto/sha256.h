// SHA-256 over bytes that arrive in pieces (a file read in chunks, lines of a listing), all at
// once, or from a stream. Digests are raw bytes; their hexadecimal text is text's business.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/stream.h"

namespace tarvik::crypto {

using Sha256Digest = std::array<std::byte, 32>;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void Update(std::span<const std::byte> bytes);
  void Update(std::string_view bytes);
  // The digest of everything given so far; the hasher then starts again from nothing.
  Sha256Digest Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Sha256Digest Sha256Of(std::span<const std::byte> bytes);
Sha256Digest Sha256Of(std::string_view bytes);

// The digest of everything the stream yields up to its end, and how many bytes that was.
struct StreamDigest {
  Sha256Digest Digest{};
  int64_t Size = 0;
};
Result<StreamDigest> Sha256Of(files::Reader& stream);

}  // namespace tarvik::crypto
