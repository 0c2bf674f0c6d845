// Where the weather is drawn over a view wider than the classic one: the classic view's one
// spot repeated a classic view apart across and down, so the pattern made for one view tiles the
// whole area. The studio's world view and the spectator's map use it.
#pragma once

#include <cstdint>
#include <vector>

#include "game/scene/view.h"
#include "model/grid/shape.h"

namespace tarvik::worldview {

// The spots over an area of w by h pixels, for a classic view of `view` tiles (each at least 1)
// whose weather is drawn at `spot`.
std::vector<scene::Point> WeatherSpots(int64_t w, int64_t h, grid::ViewSize view, scene::Point spot);

}  // namespace tarvik::worldview
