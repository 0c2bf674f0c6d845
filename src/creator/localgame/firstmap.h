// The first map of a game made of packs, covered with one ground its packs bring, and the world
// shape's water kept in step with the packs' water terrains.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/packs/pack.h"
#include "model/packs/refs.h"
#include "model/terreno/rules.h"

namespace tarvik::localgame {

// The order grounds are offered in; a category outside it comes first.
inline constexpr std::string_view kGroundOrder[] = {"pasto", "arena",   "nieve", "tierra",
                                                    "roca",  "pantano", "piso",  "cueva"};

// The line that separates the water entries appended for the packs from the rest of the shape.
inline constexpr std::string_view kWaterSeparator =
    "\n# The rest of the water of the game's packs (internal/packs), as composed.\n";

// One ground offer per category: the first pack's, in the order above.
std::vector<packs::Suelo> Grounds(std::span<const packs::Info> packs);
std::vector<packs::Suelo> Grounds(std::span<const packs::Pack> packs);

// How a ground's texture paints a tile.
struct GroundFill {
  std::vector<std::vector<int64_t>> Sheet;
  int64_t X = 0, Y = 0;
  int64_t Period = 0;
  std::vector<std::vector<int64_t>> Phases;
};

// The fill of the ground of the category (the first offered when empty). A texture that cannot
// paint every tile (rows shorter than the first, an empty phase, nothing at all) is refused.
Result<GroundFill> GroundOf(std::span<const packs::Pack> packs, std::string_view category,
                            const terreno::Rules& rules);
// The graphic of the tile at (x, y), from 1; the fill must be one GroundOf gave.
int64_t GroundAt(const GroundFill& fill, int64_t x, int64_t y);

// Writes map 1 of the base: shared/maps/1.map covered with the ground, server/maps/1.json.
Result<void> FirstMap(const files::Path& base, std::string_view name, std::span<const packs::Pack> packs,
                      std::string_view category, const terreno::Rules& rules, int64_t width, int64_t height);

// Sets the water of shared/world.toml to the ranges: the first in [water], the others as
// [[more_water]] entries after the separator. Whatever else the file holds stays.
Result<void> WriteShape(const files::Path& base, std::span<const terreno::Span> water);

// A setting of a TOML file: table, key and value as TOML.
struct TomlSetting {
  std::string Table, Key, Literal;
};
// Applies the settings in turn to the file in place of their old values; a missing file is left
// alone.
Result<void> PutTOML(const files::Path& file, std::span<const TomlSetting> settings);

}  // namespace tarvik::localgame
