// Ferrow's terrain rules, counted from the sample maps as they are laid: the grounds the maps
// use, the paintable terrains (water, sand, path), every border shape seen with how often each
// variant stood there, and which ground groups lie beside which.
#pragma once

#include <span>

#include "model/terreno/rules.h"
#include "sample/edges.h"
#include "sample/maps.h"
#include "sample/terrain.h"

namespace tarvik::sample {

terreno::Rules LearnTerrain(const Terrain& t, const Edges& e, std::span<const SampleMap> maps);

}  // namespace tarvik::sample
