// The particle emitters of a play session: auras and particles the server attaches to actors,
// particles on ground tiles (sent by the server, given off by lying items, or placed by the map's
// effects file) and the weather. Emitters are made and stopped as messages arrive and stepped once
// a game tick; ground emitters out of sight stay frozen until the player comes near again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "foundation/clock/random.h"
#include "game/clientcore/tile.h"
#include "model/content/effects.h"
#include "model/particles/emitter.h"
#include "wire/protocol/world.h"

namespace tarvik::clientcore {

using ParticleSystems = std::map<int64_t, particles::ParticleSystem>;
using MapEffectsByMap = std::map<int64_t, content::MapEffects>;

// A running emitter on an actor.
struct Emission {
  particles::Emitter Emitter;
  int64_t Num = 0;    // particle system number
  bool Look = false;  // the aura of the actor's look, not particles the server attached
};

// A running emitter on a ground tile.
struct GroundEmission {
  clientcore::Tile Tile;
  particles::Emitter Emitter;
  int64_t Num = 0;
  bool Placed = false;  // started from the map's effects file
  bool Item = false;    // given off by the item lying on the tile
};

// A server may attach particles without end; beyond these counts new emitters are not made, so
// that memory and tick time stay bounded.
inline constexpr size_t kMaxActorEmissions = 64;
inline constexpr size_t kMaxGroundEmissions = 4096;

// How many pixels above its feet an actor's particles spawn.
inline constexpr int64_t kActorRaise = 15;

class Particles {
 public:
  // `systems` and `effects` may be null (a game without particles). The seed makes every run of
  // the same messages draw the same particles.
  Particles(std::shared_ptr<const ParticleSystems> systems, std::shared_ptr<const MapEffectsByMap> effects,
            uint64_t seed);

  // An emitter of system `num` whose spawn box is raised by `raise` pixels; none for system 0 or
  // a missing one. Life: -1 endless, 0 the system's own life counter.
  std::optional<particles::Emitter> Make(int64_t num, int64_t life, int64_t raise = 0);

  void OnActor(std::vector<Emission>& emissions, const protocol::CharacterParticle& m);
  void OnGround(const protocol::GroundParticle& m);
  // An item arriving on a tile, before the ground table is updated: `before` is the particle of
  // the item lying there now, if one with a graphic does.
  void OnItem(Tile tile, std::optional<int64_t> before, uint32_t graphic, int64_t particle);
  void OnRain(const protocol::Rain& m);

  // One tick of an actor's emitters: follows its look's aura, steps, drops the finished.
  void GiveOff(std::vector<Emission>& emissions, uint16_t& aura, const protocol::Look& look);
  // One tick of the ground emitters: starts the map's placed particles that came into sight,
  // steps those in sight and drops the finished. Nothing without a sight rectangle.
  void StepGround(int64_t map, std::optional<TileRect> sight);
  void StepWeather();

  // A new map: its ground emitters and placed marks go; the weather stays.
  void LeaveMap();

  std::span<const GroundEmission> Ground() const { return ground_; }
  const particles::Emitter* Weather() const { return weather_ ? &*weather_ : nullptr; }
  const ParticleSystems* Systems() const { return systems_.get(); }

 private:
  void addGround(Tile tile, int64_t num, int64_t life, bool placed, bool item);

  std::shared_ptr<const ParticleSystems> systems_;
  std::shared_ptr<const MapEffectsByMap> effects_;
  std::unique_ptr<clock::SeededRandom> dice_;  // emitters keep its address
  std::vector<GroundEmission> ground_;
  std::set<Tile> placed_;
  std::optional<particles::Emitter> weather_;
};

}  // namespace tarvik::clientcore
