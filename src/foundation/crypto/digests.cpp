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

// The algorithm fetched from the provider once: a digest named by the library's built-in value
// is fetched again at every start, and a hasher starts again after each digest it gives.
template <DigestKind Kind>
const EVP_MD* fetched() {
  static const EVP_MD* const md =
      EVP_MD_fetch(nullptr, Kind == DigestKind::Sha1 ? "SHA1" : "SHA256", nullptr);
  if (md == nullptr) Digesting::broken();
  return md;
}

template <DigestKind Kind, size_t Size>
struct Hasher<Kind, Size>::State : Digesting {
  State() : Digesting(fetched<Kind>()) {}
};

template <DigestKind Kind, size_t Size>
Hasher<Kind, Size>::Hasher() : state_(std::make_unique<State>()) {}
template <DigestKind Kind, size_t Size>
Hasher<Kind, Size>::~Hasher() = default;
template <DigestKind Kind, size_t Size>
Hasher<Kind, Size>::Hasher(Hasher&&) noexcept = default;
template <DigestKind Kind, size_t Size>
Hasher<Kind, Size>& Hasher<Kind, Size>::operator=(Hasher&&) noexcept = default;

template <DigestKind Kind, size_t Size>
void Hasher<Kind, Size>::Update(std::span<const std::byte> bytes) {
  state_->Update(bytes.data(), bytes.size());
}
template <DigestKind Kind, size_t Size>
void Hasher<Kind, Size>::Update(std::string_view bytes) {
  state_->Update(bytes.data(), bytes.size());
}

template <DigestKind Kind, size_t Size>
auto Hasher<Kind, Size>::Finish() -> Digest {
  Digest digest{};
  state_->Finish(digest);
  return digest;
}

template class Hasher<DigestKind::Sha1, 20>;
template class Hasher<DigestKind::Sha256, 32>;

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
