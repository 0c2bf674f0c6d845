// Composing a game's client graphics from packs: its sheets (graphics/N.png), its animation
// record, its terrain rules and its pack table. Composing again keeps every number, and leaves
// sheets that already hold the right picture alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/packs/pack.h"
#include "model/packs/parts.h"
#include "model/packs/table.h"
#include "model/terreno/rules.h"

namespace tarvik::packs {

struct Composed {
  packs::Table Table;
  std::vector<terreno::Span> Water;  // graphic spans of the water terrains, in terrain order
  terreno::Rules Rules;              // the merged terrain rules, as written
  int64_t GraphicCount = 0;
  int64_t SheetCount = 0;
  int64_t Missing = 0;  // numbered graphics that no pack provides
};

// The packs in composing order, which numbers new graphics and parts, places sheets and decides
// which pack wins a graphic two provide. The kit counts only at a game's first composition.
Result<Composed> Compose(const files::Path& game, std::string_view gameID, std::span<const Pack> packs,
                         const std::optional<KitParts>& kit);

}  // namespace tarvik::packs
