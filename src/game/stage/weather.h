// The weather over an area wider than one classic view. The weather's particles are made for a
// classic view and drawn at one point of it; a larger area repeats that pattern across and down,
// one classic view apart, so that the whole area rains or snows alike.
#pragma once

#include <cstdint>
#include <vector>

#include "game/scene/view.h"
#include "model/content/shared.h"

namespace tarvik::stage {

// The points of an area of width by height pixels, measured from its top-left corner, at which
// the weather is drawn: the classic view's weather point repeated in steps of the world shape's
// view size (the shared content's shape, else the built-in one), row by row. Each row reaches
// one step past the right edge, as the particles fall leftwards as well as down.
std::vector<scene::Point> WeatherSpots(const content::Shared& shared, int64_t width, int64_t height);

}  // namespace tarvik::stage
