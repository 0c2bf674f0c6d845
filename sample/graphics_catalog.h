// The graphics catalogue of the sample data set, derived from its maps: each graphic the maps
// use, in the groups of variants written here by hand with their category, Spanish name and
// note, with their uses, maps, blocked share, layers, place in their sheet and neighbours
// counted on the maps. The program carries the result; its test holds the two together.
#pragma once

#include <string>

#include "foundation/error/error.h"
#include "sample/base.h"

namespace tarvik::sample {

// The catalogue file: one JSON object, each group on a line of its own.
Result<std::string> MakeGraphicsCatalog(const World& world);

}  // namespace tarvik::sample
