// The server's refusals: a Failure message in place of an awaited reply becomes an error of kind
// kRefused whose code is the server's refusal code, so that callers tell one refusal from another
// by CodeOf(kRefused) while the player reads the table's text.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::clientcore {

inline constexpr ErrorKind kRefused{"clientcore: refused by the server"};

// The player's text for a refusal code; codes without a row give the general refusal.
std::string_view RefusalText(uint8_t code);

// The error for a Failure of that code.
Error Refused(uint8_t code);

}  // namespace tarvik::clientcore
