// A picture of part of a map drawn as the client draws it (ground, then what stands on it row by
// row, then roofs), for looking at what the generator made.
#pragma once

#include "model/grid/grid.h"
#include "platform/image/picture.h"
#include "sample/atlas.h"

namespace tarvik::sample {

// The tiles from (x0, y0) on, w by h of them, at 32 pixels each; roofs drawn when asked.
image::Picture DrawMap(const Atlas& atlas, const grid::Grid& map, int x0, int y0, int w, int h, bool roofs);

}  // namespace tarvik::sample
