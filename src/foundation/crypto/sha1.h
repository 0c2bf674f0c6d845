// SHA-1, for the names git gives its objects. It is no longer safe against a chosen collision,
// so nothing of ours trusts content by it: what arrives is checked by SHA-256.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace tarvik::crypto {

using Sha1Digest = std::array<std::byte, 20>;

class Sha1 {
 public:
  Sha1();
  ~Sha1();
  Sha1(Sha1&&) noexcept;
  Sha1& operator=(Sha1&&) noexcept;

  void Update(std::span<const std::byte> bytes);
  void Update(std::string_view bytes);
  // The digest of everything given so far; the hasher then starts again from nothing.
  Sha1Digest Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tarvik::crypto
