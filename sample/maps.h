// The three maps of the sample world: the town of Ferrow with its roofed houses, the forest to
// its east and the coast to its south; each as tiles for the client and as the server's record
// of exits, creatures and objects.
#pragma once

#include <cstdint>
#include <vector>

#include "model/content/effects.h"
#include "model/grid/grid.h"
#include "model/serverdata/server_map.h"
#include "sample/edges.h"
#include "sample/terrain.h"

namespace tarvik::sample {

// Item and creature numbers the maps place; the server data defines each one.
namespace ids {
inline constexpr int64_t kDoor = 20, kSign = 21, kCampfire = 22, kTree = 23, kPineTree = 24, kIronOre = 25;
inline constexpr int64_t kSlime = 1, kWolf = 2, kMerchant = 3, kBanker = 4, kGuard = 5, kCrab = 6;
inline constexpr int64_t kTownMusic = 1, kForestMusic = 2, kCoastMusic = 3;
inline constexpr int64_t kCampfireParticle = 1, kRainParticle = 2;
}  // namespace ids

struct SampleMap {
  int64_t Number = 0;
  grid::Grid Tiles;
  serverdata::ServerMap Server;
  content::MapEffects Effects;
};

std::vector<SampleMap> BuildMaps(const Terrain& t, const Edges& e);

}  // namespace tarvik::sample
