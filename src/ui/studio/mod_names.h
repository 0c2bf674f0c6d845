// The names people know the family's mods by; a mod without one is shown by its id.
#pragma once

#include <string>
#include <string_view>

namespace tarvik::studiomode {

std::string ModDisplayName(std::string_view mod);

}  // namespace tarvik::studiomode
