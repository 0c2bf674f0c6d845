/*
 * Turns the state of a client game into the view that scene building draws, copying numbers and
 * lending spans over lists reused from frame to frame. A whole scene empties the lists, takes the
 * camera, gathers items, actors and ground auras, and attaches the spans last, once the lists have
 * stopped growing. Actors can also be made singly; the remembered tick then decides whether the
 * pools start over.
 */
#include "game/stage/stage.h"

#include <algorithm>

#include "wire/protocol/world.h"

namespace tarvik::stage {

namespace {

constexpr scene::Rgba kGameMaster{30, 150, 30, 255};
constexpr scene::Rgba kCriminal{255, 40, 40, 255};
constexpr scene::Rgba kCitizen{0, 128, 255, 255};
constexpr scene::Rgba kWatchedCreature{200, 200, 200, 255};

// May-warp is tested first, so a look with both flags gets the green 30, 150, 30 and not the red.
scene::Rgba nameColor(uint8_t flags) {
  if ((flags & protocol::kLookMayWarp) != 0) return kGameMaster;
  if ((flags & protocol::kLookCriminal) != 0) return kCriminal;
  return kCitizen;
}

}  // namespace

Naming ActorName(const clientcore::Actor& actor, bool watched, bool hideNames) {
  if (actor.Name.empty() || hideNames) return {};
  const uint8_t flags = actor.Look.Flags;
  if (watched) {
    return {.Name = actor.Name,
            .Color = (flags & protocol::kLookCreature) != 0 ? kWatchedCreature : nameColor(flags)};
  }
  if ((flags & protocol::kLookHidden) != 0) return {};
  return {.Name = actor.Name, .Guild = actor.Guild, .Color = nameColor(flags)};
}

int64_t WalkFrame(const clientcore::Mover& mover, const content::Shared& shared) {
  // WalkTicksAt keeps the plain rounding for a factor of 0 or below and of exactly 1.
  return mover.WalkTicksAt(shared.WorldShape ? shared.WorldShape->Walk.Animation : 0);
}

scene::View Stage::SceneAt(const clientcore::Game& game, const content::Shared& shared,
                           const Moment& at) const {
  scene::View view{.Shared = &shared, .Grid = game.Grid(), .Tick = AnimationTick(at.Tick)};
  if (const clientcore::Actor* self = game.Self()) {
    const clientcore::Offset off = self->Mover.OffsetAhead(at.Lead);
    view.X = self->Mover.X;
    view.Y = self->Mover.Y;
    view.OffX = off.X;
    view.OffY = off.Y;
  }
  return view;
}

scene::View Stage::Scene(const clientcore::Game& game, const content::Shared& shared, const Moment& at) {
  Clear();
  // Set before the actors are made: SceneActor clears every list when its tick differs from this
  // one, which would drop the items already gathered.
  tick_ = at.Tick;
  scene::View view = SceneAt(game, shared, at);
  for (const auto& [tile, lying] : game.Ground) items_.push_back({tile.X, tile.Y, lying.Graphic});
  for (const uint32_t id : game.Actors.Order()) {
    if (const clientcore::Actor* actor = game.Actors.Find(id)) {
      actors_.push_back(SceneActor(game, *actor, shared, at));
    }
  }
  game.GroundParticles(sight_);
  for (const clientcore::GroundEmission* e : sight_)
    ground_.push_back({e->Tile.X, e->Tile.Y, aura(e->Emitter)});
  view.Items = items_;
  view.Actors = actors_;
  view.Auras = ground_;
  if (const particles::Emitter* weather = game.Weather()) {
    view.Weather = aura(*weather);
    view.WeatherAt = {&kWeatherSpot, 1};
  }
  return view;
}

scene::Actor Stage::SceneActor(const clientcore::Game& game, const clientcore::Actor& actor,
                               const content::Shared& shared, const Moment& at) {
  // The first call at a new tick starts the pools over; calls at the same tick add to them, so
  // actors made earlier in the frame keep their auras.
  if (tick_ != at.Tick) {
    Clear();
    tick_ = at.Tick;
  }
  const clientcore::Offset off = actor.Mover.OffsetAhead(at.Lead);
  const clientcore::ShownFX fx = actor.Shown(at.Tick);
  const double opacity = game.Opacity(actor);
  // A fade of 0 means none, so full opacity becomes 0 while 100 / 255 stays about 0.39. A hidden
  // actor with a fade above 0 is not marked Invisible below.
  const float fade = opacity >= 1 ? 0 : static_cast<float>(opacity);
  const Naming naming = ActorName(actor, game.Watching(), at.HideNames);

  // Lists are handed out in order and one is added only when all are taken, so no two actors of a
  // frame share a list.
  if (aurasUsed_ == auras_.size()) auras_.emplace_back();
  std::vector<scene::Aura>& auras = auras_[aurasUsed_++];
  auras.clear();
  for (const clientcore::Emission& e : actor.Emissions) auras.push_back(aura(e.Emitter));

  return {.X = actor.Mover.X,
          .Y = actor.Mover.Y,
          .OffX = off.X,
          .OffY = off.Y,
          .Heading = static_cast<int64_t>(actor.Mover.Heading),
          .Walk = WalkFrame(actor.Mover, shared),
          .Body = actor.Look.Body,
          .Head = actor.Look.Head,
          .Helmet = actor.Look.Helmet,
          .Weapon = actor.Look.Weapon,
          .Shield = actor.Look.Shield,
          .FX = fx.Effect,
          .FXTicks = fx.Frame,
          .Invisible = (actor.Look.Flags & protocol::kLookHidden) != 0 && fade == 0,
          .Fade = fade,
          .Auras = auras,
          .Name = naming.Name,
          .Guild = naming.Guild,
          .NameColor = naming.Color};
}

// The pools are only counted back to 0: their lists keep contents and capacity until taken again,
// so earlier spans must not be read after this.
void Stage::Clear() {
  actors_.clear();
  items_.clear();
  ground_.clear();
  aurasUsed_ = 0;
  particlesUsed_ = 0;
}

// The particle count is clamped before the cast, as a negative one would become a huge size_t. The
// result points at the emitter's own system, so the emitter must outlive it.
scene::Aura Stage::aura(const particles::Emitter& emitter) {
  if (particlesUsed_ == particles_.size()) particles_.emplace_back();
  std::vector<particles::Particle>& list = particles_[particlesUsed_++];
  // Room for every slot, so that a list grows once whichever emitter it serves in later frames.
  list.reserve(
      static_cast<size_t>(std::clamp<int64_t>(emitter.System().Particles, 0, particles::kMaxParticles)));
  emitter.Particles(list);
  return {&emitter.System(), list};
}

}  // namespace tarvik::stage
