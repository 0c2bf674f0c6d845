// The sample base's own interface files: ui/layout.toml (the panel with its pictures, the
// minimap, clock, world map, rain, the merchant's shop (the bank keeps the plain list), the
// amount box, the creation screen, the skills window, number forms, a crafting window picked by
// kind and title, a help sheet and the options) and ui/keys.toml, which binds the world map and
// the help sheet.
#pragma once

#include <vector>

#include "sample/maps.h"
#include "sample/output.h"

namespace tarvik::sample {

// The rain is cut from the graphics sheet `rainSheet`; the skills window has `skills` rows.
void PutLayout(Output& out, const std::vector<SampleMap>& maps, int64_t rainSheet, size_t skills);

}  // namespace tarvik::sample
