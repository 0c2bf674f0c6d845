// A rectangle as four integers, shared by the spectator's and the studio's records.
#pragma once

#include <array>
#include <cstdint>

namespace tarvik::exchange {

// x, y, width, height unless the field says otherwise.
using Box = std::array<int64_t, 4>;

}  // namespace tarvik::exchange
