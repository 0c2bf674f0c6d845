// The interface pictures of the sample base: the main panel, the windows (options, creation,
// skills, shop, character sheet, a plain window, the amount box), the minimap and world-map
// picture of each map, the 24 clock faces, the rain sheet, the loading picture
// ui/bosquefinal.jpg, and a few twice-sized twins for sharp screens.
#pragma once

#include <vector>

#include "foundation/error/error.h"
#include "sample/atlas.h"
#include "sample/maps.h"
#include "sample/output.h"

namespace tarvik::sample {

Result<void> PutInterface(Output& out, const Atlas& atlas, const Terrain& terrain,
                          const std::vector<SampleMap>& maps);

// JPEG bytes of an opaque picture.
Result<std::string> EncodeJpeg(const image::Picture& picture, int quality);

}  // namespace tarvik::sample
