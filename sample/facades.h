// The fronts and roofs of the larger buildings that the prefabs carry: runs of wall pieces
// (plaster and timber, stone, brick, with windows, shutters, lamps, ivy, signs) and of roof pieces
// (shingles with moss, patches, chimneys, dormers), each piece a drawing of its own, so that a
// street of buildings does not repeat itself. Drawn after the edge pieces, the last of the
// graphics, so that no earlier one changes its number.
#pragma once

#include <cstdint>
#include <vector>

#include "sample/atlas.h"

namespace tarvik::sample {

struct Facades {
  std::vector<int64_t> Walls;
  std::vector<int64_t> Roofs;
};

Facades DrawFacades(Atlas& atlas);

}  // namespace tarvik::sample
