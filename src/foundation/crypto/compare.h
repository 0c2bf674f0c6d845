// Comparing secrets (tokens, MACs, proofs) in time that does not depend on where they differ, so
// that an attacker cannot learn a secret byte by byte from response times.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tarvik::crypto {

// Equal length and equal bytes. The length itself is not hidden.
bool ConstantTimeEqual(std::span<const std::byte> a, std::span<const std::byte> b);
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace tarvik::crypto
