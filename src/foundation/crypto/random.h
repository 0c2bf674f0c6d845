// Secret randomness from the operating system (through OpenSSL's generator): for keys, nonces
// and tokens. Dice for games are clock/random.h.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "foundation/error/error.h"

namespace tarvik::crypto {

Result<void> FillRandom(std::span<std::byte> out);
Result<std::vector<std::byte>> RandomBytes(size_t count);

}  // namespace tarvik::crypto
