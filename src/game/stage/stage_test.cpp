/*
 * Checks that a stage turns a small client game into the expected view: camera, names, effects,
 * fades, walk frames, auras and weather. The fixture feeds a game the messages a server would
 * send, so each test starts with the own character standing on a map and adds actors or particles
 * by further messages. Some tests then set an actor's fields directly to reach a state at once.
 * Name and walk frame rules are checked without a stage.
 */
#include "game/stage/stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "wire/protocol/world.h"

namespace tarvik::stage {
namespace {

// EnterWorld and the fixture's first Spawn both carry this id, which is how game_.Self() finds the
// own character.
constexpr uint32_t kPlayer = 7;

// Map 1 is 40 by 40; particle system 3 runs without end; the world shape's walk animation
// factor is the test's.
std::shared_ptr<content::Shared> sharedWith(double walkFactor) {
  auto shared = std::make_shared<content::Shared>();
  auto shape = std::make_shared<grid::Shape>(grid::DefaultShape());
  shape->Walk.Animation = walkFactor;
  grid::Grid map = grid::Grid::Sized(40, 40);
  // The map and the shared content hold the same shape object, so the walk factor set above is the
  // same through either.
  map.SetShape(shape);
  shared->WorldShape = shape;
  shared->Maps[1] = std::move(map);
  particles::ParticleSystem s;
  s.Particles = 3;
  s.Graphics = {1};
  s.Life = {5, 5};
  s.LifeCounter = -1;
  shared->Particles[3] = s;
  return shared;
}

class StageTest : public ::testing::Test {
 protected:
  // shared_ is declared before game_ because members are initialised in that order and the game's
  // content is made from shared_.
  explicit StageTest(double walkFactor = 0)
      : shared_(sharedWith(walkFactor)), game_(clientcore::GameContent::Of(shared_, nullptr)) {
    game_.Apply(protocol::EnterWorld{.ID = kPlayer});
    game_.Apply(protocol::ChangeMap{.Map = 1, .Name = "plaza"});
    game_.Apply(protocol::Spawn{.ID = kPlayer, .Name = "yo", .X = 10, .Y = 10, .Heading = 3, .Guild = "G"});
  }
  // Spawns an actor two tiles east of the own character and returns the game's own record of it,
  // so that a test can change its fields. FadeAndInvisibility holds three of these references at
  // once and relies on them staying good while more actors are added.
  clientcore::Actor& put(uint32_t id, protocol::Look look, std::string name = "otro") {
    game_.Apply(
        protocol::Spawn{.ID = id, .Name = std::move(name), .X = 12, .Y = 10, .Look = look, .Guild = "G"});
    return *game_.Actors.Find(id);
  }

  std::shared_ptr<content::Shared> shared_;
  clientcore::Game game_;
  Stage stage_;
};

TEST_F(StageTest, CameraFollowsThePlayerALeadAheadAndTheWorldAnimatesAt18FramesASecond) {
  clientcore::Actor& self = *game_.Self();
  // The step counts at once: the tile goes from 10 to 11 and the offset starts at -32, so the
  // character is still drawn where it stood.
  self.Mover.Walk(world::Heading::East);  // 32 pixels to go, 2.4 a tick
  const scene::View still = stage_.SceneAt(game_, *shared_, {.Tick = 119, .Lead = 0});
  const scene::View ahead = stage_.SceneAt(game_, *shared_, {.Tick = 119, .Lead = 1});
  EXPECT_EQ(still.X, 11);
  EXPECT_EQ(still.Y, 10);
  EXPECT_EQ(still.OffX, -32);
  // -32 + 2.4 is -29.6, which comes out as -30 in whole pixels.
  EXPECT_EQ(ahead.OffX, -30);  // the pixels of one more tick
  EXPECT_EQ(still.Tick, 35);   // 119 x 18 / 60
  EXPECT_EQ(still.Grid, game_.Grid());
  EXPECT_TRUE(still.Actors.empty());
  EXPECT_EQ(still.Cols, 0);
}

TEST_F(StageTest, EffectFollowsTheRunningOneElseTheLookAuraUnlessItIsParticles) {
  struct Case {
    uint8_t flags;
    int64_t fx, fxTicks;
    int64_t wantFX, wantTicks;
  };
  // A running effect is timed by its own counter and not by the screen tick of 120: 100 x 18 / 60
  // is 30 and 10 x 18 / 60 is 3.
  for (const Case& c : {Case{0, 0, 0, 9, 36},  // the look's aura at the screen tick x 18 / 60
                        Case{protocol::kLookAuraParticle, 0, 0, 0, 0},
                        Case{protocol::kLookAuraParticle, 4, 100, 4, 30},  // a running effect wins
                        Case{0, 4, 10, 4, 3}}) {
    // The same id is spawned again for every case with the next look, and both effect fields are
    // overwritten, so nothing carries over from the case before.
    clientcore::Actor& a = put(20, {.Body = 1, .Flags = c.flags, .Aura = 9});
    a.FX = c.fx;
    a.FXTicks = c.fxTicks;
    const scene::Actor got = stage_.SceneActor(game_, a, *shared_, {.Tick = 120});
    // The flags are cast to int because a uint8_t would be printed as a character.
    EXPECT_EQ(got.FX, c.wantFX) << int(c.flags) << " " << c.fx;
    EXPECT_EQ(got.FXTicks, c.wantTicks) << int(c.flags) << " " << c.fx;
  }
}

TEST_F(StageTest, FadeAndInvisibility) {
  clientcore::Actor& seen = put(20, {.Body = 1});
  clientcore::Actor& hidden = put(21, {.Body = 1, .Flags = protocol::kLookHidden});
  clientcore::Actor& blinking = put(22, {.Body = 1, .Flags = protocol::kLookHidden | protocol::kLookFaint});
  // Without this the actor would differ from the hidden one above only by its faint flag; the
  // phase gives it an opacity of 100 / 255, and a fade above 0 keeps it from being Invisible.
  blinking.Blinked = 6 * 36;  // the faint phase
  const scene::Actor a = stage_.SceneActor(game_, seen, *shared_, {});
  const scene::Actor b = stage_.SceneActor(game_, hidden, *shared_, {});
  const scene::Actor c = stage_.SceneActor(game_, blinking, *shared_, {});
  EXPECT_EQ(a.Fade, 0);  // full opacity draws normally
  EXPECT_FALSE(a.Invisible);
  EXPECT_TRUE(b.Invisible);
  EXPECT_FALSE(c.Invisible);
  // The opacity is narrowed from double to float, so the comparison needs a tolerance.
  EXPECT_NEAR(c.Fade, 100.0 / 255, 1e-6);
}

TEST(ActorName, ByFlagsWatchingAndPreference) {
  struct Case {
    uint8_t flags;
    bool watched, hide;
    std::string_view name, guild;
    scene::Rgba color;
  };
  const scene::Rgba blue{0, 128, 255, 255}, red{255, 40, 40, 255}, green{30, 150, 30, 255},
      grey{200, 200, 200, 255};
  for (const Case& c : {
           Case{0, false, false, "Ana", "G", blue},
           Case{protocol::kLookCriminal, false, false, "Ana", "G", red},
           Case{protocol::kLookCriminal | protocol::kLookMayWarp, false, false, "Ana", "G", green},
           Case{protocol::kLookHidden, false, false, "", "", {}},
           Case{0, false, true, "", "", {}},
           // a spectator sees no guild, red criminals and grey creatures, hidden or not
           Case{protocol::kLookCriminal, true, false, "Ana", "", red},
           Case{protocol::kLookCreature | protocol::kLookCriminal, true, false, "Ana", "", grey},
           Case{protocol::kLookHidden, true, false, "Ana", "", blue},
       }) {
    clientcore::Actor a;
    a.Name = "Ana";
    a.Guild = "G";
    a.Look.Flags = c.flags;
    const Naming got = ActorName(a, c.watched, c.hide);
    EXPECT_EQ(got.Name, c.name) << int(c.flags) << c.watched << c.hide;
    EXPECT_EQ(got.Guild, c.guild) << int(c.flags) << c.watched << c.hide;
    // An empty name writes nothing, so its colour does not matter and is not compared.
    if (!c.name.empty()) {
      EXPECT_EQ(got.Color, c.color) << int(c.flags) << c.watched;
    }
  }
  EXPECT_EQ(ActorName(clientcore::Actor{}, false, false).Name, "");
}

TEST(WalkFrame, TakesTheWorldShapesFactor) {
  clientcore::Mover m(5, 5, world::Heading::South);
  m.SetPerTick(1000);  // 32 ticks a step
  m.Walk(world::Heading::East);
  for (int i = 0; i < 5; ++i) m.Tick();
  struct Case {
    double factor;
    int64_t want;
  };
  // Factors 1, 0 and -1 must all give the plain 2, while 2 and 0.5 show that other factors do
  // change the frame.
  for (const Case& c : {Case{2, 3}, Case{1, 2}, Case{0, 2}, Case{-1, 2}, Case{0.5, 1}}) {
    // The temporary shared content lives until the end of the whole expression, long enough for
    // the call that reads it.
    EXPECT_EQ(WalkFrame(m, *sharedWith(c.factor)), c.want) << c.factor;
  }
  // With a null WorldShape, WalkFrame passes a factor of 0, so the result equals that of the 0
  // case above.
  content::Shared none;  // no world shape: full speed
  EXPECT_EQ(WalkFrame(m, none), 2);
}

TEST_F(StageTest, SceneHoldsItemsActorsInOrderGroundAurasAndWeatherAtItsSpot) {
  // The higher id is spawned first, so an order sorted by id would swap the two; the bodies 2 and
  // 3 tell them apart.
  put(30, {.Body = 2}, "b");
  put(20, {.Body = 3}, "a");
  game_.Apply(protocol::Ground{.Items = {{.X = 11, .Y = 12, .Graphic = 44}}});
  game_.Apply(protocol::GroundParticle{.X = 12, .Y = 12, .Particle = 3});
  game_.Apply(protocol::Rain{.On = true, .Particle = 3});
  game_.Tick();
  const scene::View view = stage_.Scene(game_, *shared_, {.Tick = 60});
  ASSERT_EQ(view.Actors.size(), 3u);
  EXPECT_EQ(view.Actors[0].Name, "yo");  // the game's order: first seen first
  EXPECT_EQ(view.Actors[1].Body, 2);
  EXPECT_EQ(view.Actors[2].Body, 3);
  EXPECT_EQ(view.Actors[0].Guild, "G");
  ASSERT_EQ(view.Items.size(), 1u);
  EXPECT_EQ(view.Items[0].X, 11);
  EXPECT_EQ(view.Items[0].Graphic, 44);
  ASSERT_EQ(view.Auras.size(), 1u);
  EXPECT_EQ(view.Auras[0].X, 12);
  ASSERT_TRUE(view.Weather.has_value());
  // Addresses are compared: the view must point at the system of the game's own weather emitter,
  // not at a copy.
  EXPECT_EQ(view.Weather->System, &game_.Weather()->System());
  ASSERT_EQ(view.WeatherAt.size(), 1u);
  EXPECT_EQ(view.WeatherAt[0], (scene::Point{250, 0}));
  EXPECT_EQ(view.Tick, 18);
}

// Every actor's auras point at lists that stay where they are while later actors are added,
// however many actors a frame holds.
TEST_F(StageTest, AurasOfEveryActorStayValidInABusyFrame) {
  for (uint32_t id = 100; id < 160; ++id) {
    put(id, {.Body = 1}, "x");
    game_.Apply(protocol::CharacterParticle{.ID = id, .Particle = 3});
  }
  for (int i = 0; i < 3; ++i) game_.Tick();
  // The second round takes the same pooled lists again from the start, which shows that reused
  // storage holds only the new frame's auras.
  for (int frame = 0; frame < 2; ++frame) {
    const scene::View view = stage_.Scene(game_, *shared_, {});
    // The 60 actors with ids 100 to 159, and the own character.
    ASSERT_EQ(view.Actors.size(), 61u);
    // Starts at 1 because the own character comes first in the order and was given no particles.
    for (size_t i = 1; i < view.Actors.size(); ++i) {
      const clientcore::Actor& a = *game_.Actors.Find(game_.Actors.Order()[i]);
      ASSERT_EQ(view.Actors[i].Auras.size(), 1u) << i;
      EXPECT_EQ(view.Actors[i].Auras[0].System, &a.Emissions[0].Emitter.System()) << i;
      // Read afresh after the whole scene is made and with no game tick in between, so a list
      // overwritten by a later actor would show as a difference.
      const std::vector<particles::Particle> want = a.Emissions[0].Emitter.Particles();
      EXPECT_TRUE(std::ranges::equal(view.Actors[i].Auras[0].Particles, want)) << i;
    }
  }
}

// No message is applied, so the game has neither a grid nor an own character even though the
// shared content holds map 1; the scene must still be made without reading either.
TEST(Stage, AGameWithoutItsCharacterIsAnEmptyCamera) {
  auto shared = sharedWith(0);
  clientcore::Game game(clientcore::GameContent::Of(shared, nullptr));
  Stage stage;
  const scene::View view = stage.Scene(game, *shared, {.Tick = 5});
  EXPECT_EQ(view.Grid, nullptr);
  EXPECT_EQ(view.X, 0);
  EXPECT_TRUE(view.Actors.empty());
  EXPECT_FALSE(view.Weather.has_value());
}

}  // namespace
}  // namespace tarvik::stage
