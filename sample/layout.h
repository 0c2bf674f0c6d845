// The sample base's own interface files: ui/layout.toml (the panel with its pictures, the
// minimap, clock, world map, rain, shop, amount box, a crafting window picked by kind and title,
// a help sheet and the options) and ui/keys.toml, which binds the world map and the help sheet.
#pragma once

#include <vector>

#include "sample/maps.h"
#include "sample/output.h"

namespace tarvik::sample {

void PutLayout(Output& out, const std::vector<SampleMap>& maps);

}  // namespace tarvik::sample
