// A play session for tests: the player (actor 7) stands at 20, 20 on map 1, a 60 by 60 open map
// whose tile 21, 20 is paved with a graphic of sheet 11 (footsteps 70 and 71) and tile 22, 20
// with an animation of it; map 2 is a plain 30 by 30. Particle systems 5 and 7 run without end,
// 9 is stopped from birth; map 1 places systems 5 and 7 on tile 30, 30 and 5 on tile 2, 2.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "game/clientcore/game.h"

namespace tarvik::clientcore {

inline constexpr uint32_t kPlayer = 7;

inline GameContent SessionContent() {
  auto shape = std::make_shared<grid::Shape>(grid::DefaultShape());
  shape->Steps.push_back({.Sheets = {{0, 99}, {10, 12}}, .Sounds = {70, 71}});
  grid::Grid one = grid::Grid::Sized(60, 60);
  one.SetShape(shape);
  one.Set(21, 20, grid::Tile{.Layers = {5}});
  one.Set(22, 20, grid::Tile{.Layers = {6}});
  grid::Grid two = grid::Grid::Sized(30, 30);
  two.SetShape(shape);

  auto anim = std::make_shared<content::Anim>();
  anim->Graphics[5] = content::Graphic{.Sheet = 11};
  anim->Graphics[6] = content::Graphic{.Frames = {5}, .Speed = 1};

  auto systems = std::make_shared<ParticleSystems>();
  const auto system = [](int64_t lifeCounter) {
    particles::ParticleSystem s;
    s.Particles = 2;
    s.Graphics = {1};
    s.Life = {3, 3};
    s.X1 = s.Y1 = -16;
    s.X2 = s.Y2 = 16;
    s.VX1 = s.VY1 = -3;
    s.VX2 = s.VY2 = 3;
    s.Friction = 1;
    s.LifeCounter = lifeCounter;
    return s;
  };
  (*systems)[5] = system(-1);
  (*systems)[7] = system(-1);
  (*systems)[9] = system(0);
  auto effects = std::make_shared<MapEffectsByMap>();
  (*effects)[1].Particles = {{30, 30, 5}, {30, 30, 7}, {2, 2, 5}};

  GameContent content;
  content.Maps[1] = std::make_shared<const grid::Grid>(std::move(one));
  content.Maps[2] = std::make_shared<const grid::Grid>(std::move(two));
  content.Anim = anim;
  content.Particles = systems;
  content.Effects = effects;
  return content;
}

// Enters the session: the schema, the world, map 1 and the player at 20, 20.
inline void EnterSession(Game& game) {
  protocol::Schema schema;
  schema.Inventory = 10;
  schema.Spells = 10;
  schema.Skills = {"magia", "pesca", "tala"};
  schema.MaxSkill = 100;
  game.Use(schema);
  game.Apply(protocol::EnterWorld{.ID = kPlayer});
  game.Apply(protocol::ChangeMap{.Map = 1, .Name = "town"});
  game.Apply(protocol::Spawn{.ID = kPlayer, .Name = "me", .X = 20, .Y = 20, .Heading = 3});
}

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : game(SessionContent()) { EnterSession(game); }

  template <class T>
  void apply(T message) {
    game.Apply(protocol::Message(std::move(message)));
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) game.Tick();
  }
  std::vector<const GroundEmission*> inSight() const {
    std::vector<const GroundEmission*> out;
    game.GroundParticles(out);
    return out;
  }

  Game game;
};

}  // namespace tarvik::clientcore
