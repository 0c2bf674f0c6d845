// The script store: small texts that client scripts keep from one visit to the next, one store
// per game base. Its limits hold for every store an engine hands out, wherever it ran; the
// client checks a store with StoreFits before it saves it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/error/error.h"

namespace tarvik::exchange {

using Store = std::map<std::string, std::string>;

inline constexpr int64_t kStoreKeyMax = 128;        // bytes of a key, at least 1
inline constexpr int64_t kStoreValueMax = 16384;    // bytes of a value
inline constexpr int64_t kStoreTotalMax = 1048576;  // bytes of every key and value together

// The first limit the store breaks: "a key of 1 to 128 bytes", "a value of more than 16384
// bytes", "more than 1048576 bytes in all".
Result<void> StoreFits(const Store& store);

}  // namespace tarvik::exchange
