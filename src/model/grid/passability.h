// Who may stand where: the walkable rectangle of the view, blocked tiles, water, and the blocked
// entry sides of the tile stepped onto. The client's mover asks before every step of the player.
#pragma once

#include <cstdint>

#include "model/grid/grid.h"
#include "model/world/heading.h"

namespace tarvik::grid {

// (x, y) is in the walkable rectangle, not blocked (through the overlay), and is water exactly
// when the walker is afloat.
bool Passable(const Grid& grid, int64_t x, int64_t y, bool water);

// A step in the heading from (x, y) onto a passable tile whose entry side for that heading is
// open. An invalid heading tests the tile the walker stands on.
bool CanStep(const Grid& grid, int64_t x, int64_t y, world::Heading heading, bool water);

}  // namespace tarvik::grid
