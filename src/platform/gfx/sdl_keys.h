// Inside the package: the physical key of a system scancode.
#pragma once

#include "platform/gfx/input.h"

namespace tarvik::gfx::detail {
Key KeyFromScancode(int scancode);
}
