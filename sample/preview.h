// A picture of part of a map drawn as the client draws it (ground, then what stands on it row by
// row, then roofs), for looking at what the generator made.
#pragma once

#include "model/grid/grid.h"
#include "platform/image/picture.h"
#include "sample/atlas.h"

namespace tarvik::sample {

// The tiles from (x0, y0) on, w by h of them, at 32 pixels each; roofs drawn when asked.
image::Picture DrawMap(const Atlas& atlas, const grid::Grid& map, int x0, int y0, int w, int h, bool roofs);

// One character drawn as the client draws it, standing on the tile whose corner is at (x, y).
struct Actor {
  int64_t Body = 0, Head = 0, Helmet = 0, Weapon = 0, Shield = 0;
  int Heading = 3;  // 1 north .. 4 west
};
void DrawActor(image::Picture& into, const Atlas& atlas, const Actor& actor, int x, int y);

// Every sheet, one under the other on a dark ground, for looking at all of the art at once.
image::Picture ContactSheet(const Atlas& atlas);

}  // namespace tarvik::sample
