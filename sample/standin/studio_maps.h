// The map operations of the stand-in's editor: reading an area, painting tiles, placing
// creatures, objects and exits, map information, terrains, restoring from the published base,
// and laying prefabs of the catalogue. Each edit is one write through the workspace.
#pragma once

#include <string_view>

#include "creator/studio/request.h"
#include "creator/studio/workspace.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/grid/grid.h"
#include "model/terreno/paint.h"
#include "model/terreno/rules.h"

namespace tarvik::standin {

// `published` is the base folder as the players have it (the draft's origin).
Result<studio::Reply> MapOp(const studio::Workspace& workspace, const files::Path& published,
                            std::string_view who, const studio::Request& request);

// The draft's terrain rules, and tile pairs as the painter takes them.
Result<terreno::Rules> TerrainRules(const studio::Workspace& workspace);
std::vector<terreno::Point> Points(const std::vector<studio::Pair>& pairs);

// Stamps, lines and fillings of the prefab catalogue onto the tiles, which the caller writes.
Result<studio::Reply> LayPrefab(const studio::Workspace& workspace, std::string_view who, int64_t map,
                                grid::Grid& tiles, const grid::Shape& shape, const studio::Request& request);

}  // namespace tarvik::standin
