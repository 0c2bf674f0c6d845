// Taking the game master somewhere: a spot "at:<map>:<x>:<y>" or a creature "npc:<number>",
// asked of the server on a background step and told in the studio's notice.
#pragma once

#include <string_view>

namespace tarvik::studiomode {

class Studio;

// Any other form of target is ignored; parts that are not numbers go as 0.
void GoTo(Studio& studio, std::string_view target);

}  // namespace tarvik::studiomode
