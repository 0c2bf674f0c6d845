// The world's ground and what stands on it: grass, paths, sand, water that moves, trees,
// rocks, fences, and the timbered houses of the town with their roofs. Each drawing function
// paints one 32-pixel cell family onto a sheet of its own and returns the graphic numbers.
#pragma once

#include <array>
#include <cstdint>

#include "sample/atlas.h"

namespace tarvik::sample {

struct Terrain {
  int64_t GroundSheet = 0;                // the sheets whose tiles take footsteps
  int64_t WaterFirst = 0, WaterLast = 0;  // every water graphic, stills and animations
  std::array<int64_t, 4> Grass{};
  int64_t Flowers = 0, Tuft = 0;  // layer-2 overlays
  std::array<int64_t, 2> Path{}, Sand{}, Cobble{}, Forest{};
  int64_t Floor = 0;
  int64_t Water = 0, Shore = 0;  // animated; Shore has foam along its north edge
  int64_t Wall = 0, Window = 0, Door = 0, WallSide = 0;
  std::array<int64_t, 9> Roof{};  // rows top, middle, eave; columns left, middle, right
  int64_t Oak = 0, Pine = 0, Bush = 0, Rock = 0, Ore = 0, Stump = 0;
  int64_t Fence = 0, Sign = 0, Barrel = 0, Well = 0, Boat = 0;
  int64_t Campfire = 0;   // animated
  int64_t Spark = 0;      // a 4-pixel ember, the campfire's particle
  int64_t Rain = 5556;    // the rain curtain, at the number the client looks for
  int64_t RainSheet = 0;  // four frames of 128 pixels, the curtain the first
};

Terrain DrawTerrain(Atlas& atlas);

}  // namespace tarvik::sample
