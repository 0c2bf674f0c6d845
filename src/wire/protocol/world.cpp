/*
 * Compiles the field walks of the world messages and hands out their rows as spans over static
 * arrays.
 */
#include "wire/protocol/world.h"

#include "wire/protocol/walk.h"

namespace tarvik::protocol {

std::span<const Kind> WorldKinds() {
  return walk::kKinds<Move, Turn, ChangeMap, Spawn, Despawn, CharacterMove, CharacterLook, Position, Ground,
                      Tiles, Sound, Sign, State, Rain, Effect, CharacterTag, Music, Projectile, Damage,
                      Daylight, CharacterSpeed, CharacterParticle, GroundParticle, Zone, CharacterAttrs,
                      FarActors, FarMoves, FarGone>;
}

// WorldKinds leaves MapTiles out, so a caller that needs every kind must take both spans.
std::span<const Kind> MapTilesKinds() { return walk::kKinds<MapTiles>; }

}  // namespace tarvik::protocol
