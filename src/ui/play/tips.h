// The tips shown when the player enters the world, and on the launcher's waiting panel.
#pragma once

#include <string>
#include <vector>

#include "model/texts/texts.h"

namespace tarvik::play {

// The game's own tips (an empty list: none), or the built-in ones when its texts carry no list.
std::vector<std::string> TipsOf(const texts::Texts& texts);
const std::vector<std::string>& BuiltinTips();

}  // namespace tarvik::play
