// A small set of terrain rules for painting tests and benchmarks: grass, sand and dirt grounds, a
// pond water terrain bordered against grass, a sandy beach and a dirt road, each with a learned
// piece for every side pattern it needs, and neighbour groups that let those pieces meet.
#pragma once

#include <cstdint>

#include "model/grid/grid.h"
#include "model/terreno/rules.h"

namespace tarvik::testsupport {

// Graphic numbers of the rules below.
inline constexpr uint32_t kGrass = 100;     // 100..103
inline constexpr uint32_t kSand = 200;      // 200..201; beach pieces 210..
inline constexpr uint32_t kWater = 300;     // fill; shore pieces 320.., outer pieces 360..
inline constexpr uint32_t kDirt = 400;      // road fill; borders 420..
inline constexpr uint32_t kShoreIn = 320;   // + side bits pattern (0..15) of an inside water block
inline constexpr uint32_t kShoreOut = 360;  // + pattern of an outside block next to water (layer 2)

// `lonely`: whether a single water tile with no water beside it has a learned piece.
terreno::Rules PaintRules(bool lonely = false);

// A w by h map of grass as the rules lay it.
grid::Grid GrassMap(int64_t w, int64_t h);

// The four side bits of a mask (north, east, south, west) as a number 0..15.
int SidePattern(uint8_t mask);

}  // namespace tarvik::testsupport
