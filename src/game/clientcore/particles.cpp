/*
 * Turns server messages and game ticks into running particle emitters, kept in three places: an
 * actor's own list passed in by the caller, the shared ground list and the single weather slot. On
 * actors and ground, a removal only stops an emitter; the tick steps erase it once it is done, so
 * particles already in the air can finish. All emitters are given the same dice, so the order of
 * calls matters for a repeatable run.
 */
#include "game/clientcore/particles.h"

#include <algorithm>
#include <utility>

namespace tarvik::clientcore {
namespace {

constexpr int64_t kEndless = -1;

}  // namespace

Particles::Particles(std::shared_ptr<const ParticleSystems> systems,
                     std::shared_ptr<const MapEffectsByMap> effects, uint64_t seed)
    : systems_(std::move(systems)),
      effects_(std::move(effects)),
      dice_(std::make_unique<clock::SeededRandom>(seed)) {}

// Works on a copy of the system, because the table is shared and the raise differs by caller. Y
// grows downwards, so raising subtracts: with a raise of 15, a box from 0 to 4 becomes -15 to -11.
std::optional<particles::Emitter> Particles::Make(int64_t num, int64_t life, int64_t raise) {
  if (num == 0 || !systems_) return std::nullopt;
  const auto found = systems_->find(num);
  if (found == systems_->end()) return std::nullopt;
  particles::ParticleSystem system = found->second;
  system.Y1 -= raise;
  system.Y2 -= raise;
  return particles::Emitter(std::move(system), life, *dice_);
}

void Particles::OnActor(std::vector<Emission>& emissions, const protocol::CharacterParticle& m) {
  if (m.Remove) {
    // One removal ends one attachment: the first match that is still running. Skipping stopped
    // ones lets a second removal reach the next duplicate, and the aura is left to GiveOff.
    const auto running = std::ranges::find_if(
        emissions, [&](const Emission& e) { return !e.Look && e.Num == m.Particle && !e.Emitter.Stopped(); });
    if (running != emissions.end()) running->Emitter.Stop();
    return;
  }
  if (emissions.size() >= kMaxActorEmissions) return;
  if (auto emitter = Make(m.Particle, m.Life, kActorRaise))
    emissions.push_back({std::move(*emitter), m.Particle, false});
}

void Particles::addGround(Tile tile, int64_t num, int64_t life, bool placed, bool item) {
  if (ground_.size() >= kMaxGroundEmissions) return;
  if (auto emitter = Make(num, life)) ground_.push_back({tile, std::move(*emitter), num, placed, item});
}

void Particles::OnGround(const protocol::GroundParticle& m) {
  const Tile tile{m.X, m.Y};
  if (!m.Remove) {
    addGround(tile, m.Particle, m.Life, false, false);
    return;
  }
  // Unlike on an actor, one removal here stops every match on the tile except those the map
  // placed.
  for (GroundEmission& e : ground_) {
    if (e.Tile == tile && e.Num == m.Particle && !e.Placed) e.Emitter.Stop();
  }
}

void Particles::OnItem(Tile tile, std::optional<int64_t> before, uint32_t graphic, int64_t particle) {
  if (before && graphic != 0 && *before == particle) return;
  for (GroundEmission& e : ground_) {
    if (e.Tile == tile && e.Item) e.Emitter.Stop();
  }
  if (graphic != 0) addGround(tile, particle, kEndless, false, true);
}

// Rain that keeps falling keeps its emitter, whatever system the repeated message names.
void Particles::OnRain(const protocol::Rain& m) {
  // Weather ends at once, without the fading out that stopped emitters get.
  if (!m.On || m.Particle == 0) {
    weather_.reset();
    return;
  }
  if (!weather_) weather_ = Make(m.Particle, 0);
}

void Particles::GiveOff(std::vector<Emission>& emissions, uint16_t& aura, const protocol::Look& look) {
  const uint16_t wanted = (look.Flags & protocol::kLookAuraParticle) != 0 ? look.Aura : 0;
  if (wanted != aura) {
    for (Emission& e : emissions) {
      if (e.Look) e.Emitter.Stop();
    }
    // Remembered even when no emitter could be made, so a missing system or a full list is not
    // tried again each tick.
    aura = wanted;
    if (auto emitter = Make(wanted, kEndless, kActorRaise); emitter && emissions.size() < kMaxActorEmissions)
      emissions.push_back({std::move(*emitter), wanted, true});
  }
  for (Emission& e : emissions) e.Emitter.Step();
  std::erase_if(emissions, [](const Emission& e) { return e.Emitter.Done(); });
}

void Particles::StepGround(int64_t map, std::optional<TileRect> sight) {
  if (!sight) return;
  if (effects_) {
    if (const auto found = effects_->find(map); found != effects_->end()) {
      for (const content::PlacedParticle& p : found->second.Particles) {
        const Tile tile{p.X, p.Y};
        // Sight is tested before the insert, so a tile is marked only when seen. The mark is per
        // tile: a second effect on the same tile does not start.
        if (sight->Holds(tile) && placed_.insert(tile).second)
          addGround(tile, p.Particle, kEndless, true, false);
      }
    }
  }
  for (GroundEmission& e : ground_) {
    if (sight->Holds(e.Tile)) e.Emitter.Step();
  }
  std::erase_if(ground_, [](const GroundEmission& e) { return e.Emitter.Done(); });
}

void Particles::StepWeather() {
  if (weather_) weather_->Step();
}

void Particles::LeaveMap() {
  ground_.clear();
  placed_.clear();
}

}  // namespace tarvik::clientcore
