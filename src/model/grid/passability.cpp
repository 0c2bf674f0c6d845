/*
 * Both tests read the grid as it stands at the call; CanStep turns the heading into a target tile
 * and leaves bounds, blocking and water to Passable.
 */
#include "model/grid/passability.h"

namespace tarvik::grid {

bool Passable(const Grid& grid, int64_t x, int64_t y, bool water) {
  const Grid::Area area = grid.Walkable();
  if (x < area.MinX || x > area.MaxX || y < area.MinY || y > area.MaxY) return false;
  const Tile tile = grid.At(x, y);
  return !tile.Blocked && grid.IsWater(tile) == water;
}

bool CanStep(const Grid& grid, int64_t x, int64_t y, world::Heading heading, bool water) {
  const world::Point to = world::Step(heading, {x, y});
  if (!Passable(grid, to.X, to.Y, water)) return false;
  if (!world::Valid(heading)) return true;
  // Heading values count from 1, bits from 0: value 3 reads bit 2.
  const unsigned side = static_cast<uint8_t>(heading) - 1;
  return (grid.At(to.X, to.Y).Sides >> side & 1) == 0;
}

}  // namespace tarvik::grid
