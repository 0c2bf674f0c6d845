// SHA-256 and SHA-1 through the one hashing interface of OpenSSL.
#include <openssl/evp.h>

#include "foundation/crypto/sha1.h"
#include "foundation/crypto/sha256.h"

#include <cstdio>
#include <cstdlib>

namespace tarvik::crypto {

// An EVP context that cannot be made or fed means the library itself is broken (out of memory
// or a missing default provider): nothing a caller could handle, so it ends the program.
struct Digesting {
  EVP_MD_CTX* context = nullptr;
  const EVP_MD* kind;

  explicit Digesting(const EVP_MD* md) : context(EVP_MD_CTX_new()), kind(md) {
    if (context == nullptr || EVP_DigestInit_ex(context, kind, nullptr) != 1) broken();
  }
  ~Digesting() { EVP_MD_CTX_free(context); }
  Digesting(const Digesting&) = delete;
  Digesting& operator=(const Digesting&) = delete;

  void Update(const void* bytes, size_t size) {
    if (size > 0 && EVP_DigestUpdate(context, bytes, size) != 1) broken();
  }
  void Finish(std::span<std::byte> digest) {
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char*>(digest.data()), &length) != 1 ||
        length != digest.size() || EVP_DigestInit_ex(context, kind, nullptr) != 1) {
      broken();
    }
  }

  [[noreturn]] static void broken() {
    std::fputs("crypto: a digest is not available\n", stderr);
    std::abort();
  }
};

struct Sha256::State : Digesting {
  State() : Digesting(EVP_sha256()) {}
};
struct Sha1::State : Digesting {
  State() : Digesting(EVP_sha1()) {}
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Update(std::span<const std::byte> bytes) { state_->Update(bytes.data(), bytes.size()); }
void Sha256::Update(std::string_view bytes) { state_->Update(bytes.data(), bytes.size()); }

Sha256Digest Sha256::Finish() {
  Sha256Digest digest{};
  state_->Finish(digest);
  return digest;
}

Sha1::Sha1() : state_(std::make_unique<State>()) {}
Sha1::~Sha1() = default;
Sha1::Sha1(Sha1&&) noexcept = default;
Sha1& Sha1::operator=(Sha1&&) noexcept = default;

void Sha1::Update(std::span<const std::byte> bytes) { state_->Update(bytes.data(), bytes.size()); }
void Sha1::Update(std::string_view bytes) { state_->Update(bytes.data(), bytes.size()); }

Sha1Digest Sha1::Finish() {
  Sha1Digest digest{};
  state_->Finish(digest);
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
    TRY(const size_t got, stream.Read(buffer));
    if (got == 0) break;
    hasher.Update(std::span(buffer).first(got));
    out.Size += static_cast<int64_t>(got);
  }
  out.Digest = hasher.Finish();
  return out;
}

}  // namespace tarvik::crypto
