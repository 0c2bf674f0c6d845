/*
 * Computes SHA-256 by feeding bytes to an OpenSSL context held behind a pointer. Update may be
 * called any number of times before Finish, which also prepares the context for the next message.
 * The Sha256Of functions run that sequence on a fresh hasher for a span, a text or a stream.
 */
#include "foundation/crypto/sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

namespace tarvik::crypto {

// An EVP context that cannot be made or fed means the library itself is broken (out of memory
// or a missing default provider): nothing a caller could handle, so it ends the program.
struct Sha256::State {
  EVP_MD_CTX* context = nullptr;

  State() : context(EVP_MD_CTX_new()) {
    if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) broken();
  }
  ~State() { EVP_MD_CTX_free(context); }

  [[noreturn]] static void broken() {
    std::fputs("crypto: SHA-256 is not available\n", stderr);
    std::abort();
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
// Moving hands over the state pointer, so a moved-from hasher holds null and must not be updated
// or finished until it is assigned again.
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Update(std::span<const std::byte> bytes) {
  if (bytes.empty()) return;
  if (EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1) State::broken();
}

void Sha256::Update(std::string_view bytes) { Update(std::as_bytes(std::span(bytes.data(), bytes.size()))); }

Sha256Digest Sha256::Finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  // The order matters: the digest is taken first, its length is compared with the 32-byte array,
  // and only then is the context initialised again for the next message.
  if (EVP_DigestFinal_ex(state_->context, reinterpret_cast<unsigned char*>(digest.data()), &length) != 1 ||
      length != digest.size() || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) {
    State::broken();
  }
  return digest;
}

Sha256Digest Sha256Of(std::span<const std::byte> bytes) {
  Sha256 hasher;
  hasher.Update(bytes);
  return hasher.Finish();
}

Sha256Digest Sha256Of(std::string_view bytes) {
  Sha256 hasher;
  hasher.Update(bytes);
  return hasher.Finish();
}

Result<StreamDigest> Sha256Of(files::Reader& stream) {
  Sha256 hasher;
  StreamDigest out;
  std::array<std::byte, size_t{64} * 1024> buffer;
  for (;;) {
    // A read error returns at once and drops the partial digest. A read of 0 bytes means the end,
    // while a short read is normal, so just the first `got` bytes are hashed.
    TRY(const size_t got, stream.Read(buffer));
    if (got == 0) break;
    hasher.Update(std::span(buffer).first(got));
    out.Size += static_cast<int64_t>(got);
  }
  out.Digest = hasher.Finish();
  return out;
}

}  // namespace tarvik::crypto
