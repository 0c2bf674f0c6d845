// The one binary form of script values between client scripts and the game server's scripts:
// channel messages both ways and the attributes the server gives characters. A type byte, then
// its payload; tables as counted pairs, number keys before string keys. Both directions refuse
// the same things: more than 4096 bytes, tables nested 8 deep, more than 2048 pairs, values
// that do not travel. A count is never trusted beyond the bytes that follow it.
#pragma once

#include <span>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "scripting/luau/state.h"
#include "scripting/luau/value.h"

namespace tarvik::clientscript {

inline constexpr size_t kMaxMessage = 4096;
inline constexpr int kMaxNesting = 8;
inline constexpr size_t kMaxPairs = 2048;
inline constexpr size_t kMaxChannelName = 32;

Result<fields::Bytes> Encode(const luau::Value& value);
// Tables are made on s.
Result<luau::Value> Decode(const luau::State& s, std::span<const std::byte> bytes);
// "a channel's name of 1 to 32 bytes".
Result<void> CheckChannel(std::string_view name);

}  // namespace tarvik::clientscript
