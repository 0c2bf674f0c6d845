// One incremental hasher shape for every digest this program computes. Each kind is built once,
// in the crypto library; callers use the names `Sha1` and `Sha256`.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace tarvik::crypto {

enum class DigestKind { Sha1, Sha256 };

template <DigestKind Kind, size_t Size>
class Hasher {
 public:
  using Digest = std::array<std::byte, Size>;

  Hasher();
  ~Hasher();
  Hasher(Hasher&&) noexcept;
  Hasher& operator=(Hasher&&) noexcept;

  void Update(std::span<const std::byte> bytes);
  void Update(std::string_view bytes);
  // The digest of everything given so far; the hasher then starts again from nothing.
  Digest Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

extern template class Hasher<DigestKind::Sha1, 20>;
extern template class Hasher<DigestKind::Sha256, 32>;

}  // namespace tarvik::crypto
