// Edge pieces: the tiles that round off a ground where it meets another, one for every shape of
// the border around a tile. A piece of a ground's own tile (laid on layer 1) shows the ground
// with the neighbouring ground creeping in from the sides and corners that face it; a piece of
// the neighbour's tile (an overlay on layer 2) shows the ground reaching over into it. Both are
// cut from one smooth outline through the tile and its eight neighbours, so pieces that meet
// carry the line on from one to the next. They are drawn after the figures, so that no
// earlier graphic changes its number.
#pragma once

#include <cstdint>
#include <map>

#include "sample/atlas.h"
#include "sample/terrain.h"

namespace tarvik::sample {

// The pieces of one ground against its neighbours, by the shape of the border: bit i of a mask
// is neighbour i inside the ground (0 north, then clockwise to 7 north-west).
struct EdgeSet {
  std::map<uint8_t, int64_t> In;   // the ground's own tile
  std::map<uint8_t, int64_t> Out;  // a neighbour's tile: an overlay
  int64_t First = 0;               // the first graphic of the own-tile pieces (frames first)
};

struct Edges {
  EdgeSet WaterSand, WaterGrass;  // water pieces move like the water; their overlays are shared
  EdgeSet SandGrass;
  EdgeSet PathGrass;
  int64_t WaterFirst = 0, WaterLast = 0;  // the water pieces of layer 1, all in one run
};

Edges DrawEdges(Atlas& atlas, const Terrain& t);

// The shape a piece is drawn for. Inside, a corner counts only where both sides beside it are
// inside (else the side already decides); outside, a corner counts only where neither side is.
uint8_t InShape(uint8_t mask);
uint8_t OutShape(uint8_t mask);

}  // namespace tarvik::sample
