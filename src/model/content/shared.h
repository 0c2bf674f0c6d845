// A game's client-side content (everything under shared/ of its content folder): the animation
// table, the map grids with the world shape they all share, the particle systems and the map
// effects; and the content hash that names exactly these bytes in the greeting to a server.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/content/anim.h"
#include "model/content/effects.h"
#include "model/content/folder.h"
#include "model/grid/grid.h"
#include "model/grid/shape.h"
#include "model/particles/system.h"

namespace tarvik::content {

struct Shared {
  Anim Animations;
  std::map<int64_t, grid::Grid> Maps;             // every grid's shape is WorldShape
  std::shared_ptr<const grid::Shape> WorldShape;  // empty: the built-in default
  std::map<int64_t, MapEffects> Effects;
  std::map<int64_t, particles::ParticleSystem> Particles;
};

struct LoadedShared {
  // SHA-256 in lower-case hexadecimal of world.toml's raw bytes, then "name:length:" and the
  // bytes of anim.json, each map file in number order, particles.json and each effects file.
  std::string Hash;
  Shared Content;
};

// Reads the shared content of a content folder afresh. shared/anim.json and shared/maps must
// exist; world.toml, particles.json and shared/effects may not. Every map's header is judged
// against the budget before any map is decoded, and each JSON file is parsed within it.
Result<LoadedShared> LoadShared(const files::Path& folder, const Budget& budget = {});

// The decoded tiles of a game's maps against Budget::MapTiles, for readers that add map files
// to the maps already held (a base's, then each mod's).
class TileBudget {
 public:
  TileBudget(const Budget& budget, const std::map<int64_t, grid::Grid>& held);
  // Counts the map file that will be stored under `number`, in place of what is held there, and
  // fails naming the file (`name`) when the maps would pass the budget.
  Result<void> Take(std::string_view name, int64_t number, std::string_view file);

 private:
  uint64_t limit_;
  uint64_t used_ = 0;
  std::map<int64_t, uint64_t> bytes_;  // by map number
};

// Writes anim.json, every map, particles.json when there are particle systems, and the effects
// of each map that has any. world.toml is not written, and files of maps or effects no longer in
// the record are not removed. Stops at the first failure, leaving what was written.
Result<void> SaveShared(const files::Path& folder, const Shared& shared);

}  // namespace tarvik::content
