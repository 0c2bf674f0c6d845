// The frame's scene: a client game turned into the view that scene building draws. The play
// screen, the spectator views and the studio's world view all draw a game through one Stage, so
// the camera, the actors' walk frames, effects, fades, names and the weather come out the same
// in each.
//
//   stage::Stage stage;                                  // kept by the screen
//   const scene::View view = stage.Scene(game, shared, {.Tick = tick, .Lead = lead});
//   scene::Build(view, sprites);
//
// A view points into the stage's lists and into the game: it stays valid until the stage makes
// the next one and while the game is unchanged. Once the lists have grown to a busy frame's size,
// making a scene allocates nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "game/clientcore/game.h"
#include "game/scene/view.h"
#include "model/content/shared.h"

namespace tarvik::stage {

// The one view point at which the weather's particles are drawn.
inline constexpr scene::Point kWeatherSpot{250, 0};

// The moment a frame draws the world at.
struct Moment {
  int64_t Tick = 0;        // the screen's ticks, 60 a second
  double Lead = 0;         // the fraction of a tick elapsed since the last update, 0 to 1
  bool HideNames = false;  // the player's preference
};

// The world's animation frame of a screen tick: the world animates at 18 frames a second.
inline int64_t AnimationTick(int64_t tick) { return tick * 18 / 60; }

// What is written under an actor. An empty name writes nothing.
struct Naming {
  std::string_view Name, Guild;
  scene::Rgba Color;
};

// The actor's name, guild and colour: nothing when it has no name or names are hidden; on a
// watched game the name alone (grey for a creature); otherwise nothing for an invisible actor,
// else the name and the guild in the colour of its look.
Naming ActorName(const clientcore::Actor& actor, bool watched, bool hideNames);

// The walk frame of a mover at the world shape's walk animation factor.
int64_t WalkFrame(const clientcore::Mover& mover, const content::Shared& shared);

class Stage {
 public:
  // The camera only: the own character's tile, its offset a lead of a tick ahead, the grid and
  // the animation tick. A game without its own character looks at tile 0, 0.
  scene::View SceneAt(const clientcore::Game& game, const content::Shared& shared, const Moment& at) const;
  // The whole scene: the camera, the items on the ground, every actor in the game's drawing
  // order, the ground particles in sight and the weather at its spot.
  scene::View Scene(const clientcore::Game& game, const content::Shared& shared, const Moment& at);
  // One actor as the scene draws it. Its auras live in this stage until the next Scene or Clear,
  // or the first call at another tick: a view is made afresh every frame, so a caller that makes
  // its actors one by one each frame reuses the same storage.
  scene::Actor SceneActor(const clientcore::Game& game, const clientcore::Actor& actor,
                          const content::Shared& shared, const Moment& at);
  // Lets go of the auras and lists of the last views, keeping their storage.
  void Clear();

 private:
  scene::Aura aura(const particles::Emitter& emitter);

  std::vector<scene::Actor> actors_;
  std::vector<scene::Item> items_;
  std::vector<scene::GroundAura> ground_;
  std::vector<const clientcore::GroundEmission*> sight_;
  // Pools kept across frames: an actor's auras are one list each, and every aura's particles
  // are one list, so a span handed out stays put while later ones are added.
  std::deque<std::vector<scene::Aura>> auras_;
  size_t aurasUsed_ = 0;
  std::deque<std::vector<particles::Particle>> particles_;
  size_t particlesUsed_ = 0;
  std::optional<int64_t> tick_;  // of the views the pools now serve
};

}  // namespace tarvik::stage
