// The sample base "ferrow" and its small mod, made whole in memory: the generator's one entry
// point, shared by the program that lays them out and by the tests' builders.
#pragma once

#include "foundation/error/error.h"
#include "sample/atlas.h"
#include "sample/facades.h"
#include "sample/figures.h"
#include "sample/maps.h"
#include "sample/output.h"

namespace tarvik::sample {

inline constexpr std::string_view kBaseId = "ferrow";
inline constexpr std::string_view kModId = "ferrow-otono";

struct World {
  Atlas Art;
  Terrain Ground;
  Figures People;
  // Drawn last, in this order: new art goes after every earlier number.
  sample::Edges Edges;
  sample::Facades Fronts;
  std::vector<SampleMap> Maps;
};

// Draws everything and builds the maps.
World MakeWorld();

// Every file of the base, the listing and the manifest included.
Result<Output> MakeBase(const World& world);
// Every file of the mod.
Result<Output> MakeMod(const World& world);

}  // namespace tarvik::sample
