// The prefab files the program carries: stamps copied from what the sample draws (houses,
// buildings, tents, tombs, fountains, stalls), lines of fences and walls, roads and rivers,
// scattered fills and terrain patches, each naming the library ids of the data sets it uses;
// and, beside them, each data set's graphic numbers for those ids.
#pragma once

#include "foundation/error/error.h"
#include "sample/base.h"
#include "sample/library.h"
#include "sample/output.h"

namespace tarvik::sample {

// data/<carpeta>/<id>.json for every prefab, and data/mods/<data set>.json.
Result<Output> MakePrefabs(const World& world, const LibraryMade& library);

}  // namespace tarvik::sample
