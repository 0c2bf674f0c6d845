/*
 * Drives a whole game session with protocol messages and ticks, then checks which emitters exist,
 * in what order, and whether they are stopped. Messages act on the lists at once, while auras,
 * placed particles and the erasing of finished emitters wait for a tick. Many checks therefore
 * depend on whether a tick has run since the last message.
 */
#include "game/clientcore/particles.h"

#include <gtest/gtest.h>

#include "game/clientcore/test_game.h"

namespace tarvik::clientcore {
namespace {

using ParticlesTest = SessionTest;

// Keeps the list's order, so a comparison also shows which of two equal numbers was stopped.
std::vector<std::pair<int64_t, bool>> NumsAndStops(const std::vector<Emission>& emissions) {
  std::vector<std::pair<int64_t, bool>> out;
  for (const Emission& e : emissions) out.emplace_back(e.Num, e.Emitter.Stopped());
  return out;
}

TEST_F(ParticlesTest, SightIsTheViewAndEightTilesAround) {
  apply(protocol::Position{.X = 50, .Y = 50});
  // 16 columns and 14 rows each way: eight tiles of margin around a view that reaches 8 and 6
  // tiles from the player.
  EXPECT_EQ(game.Sight(), (TileRect{{34, 36}, {66, 64}}));
  game.SightCols = 5;
  game.SightRows = 3;
  // A view of 5 by 3 reaches 2 and 1 tiles from the centre; with the margin of eight that is 10
  // and 9, so 50 gives 40 to 60 and 41 to 59.
  EXPECT_EQ(game.Sight(), (TileRect{{40, 41}, {60, 59}}));
  game.SightRows = 0;  // both or neither
  EXPECT_EQ(game.Sight(), (TileRect{{34, 36}, {66, 64}}));
  // Without the player there is no centre, hence no rectangle, and StepGround then does nothing.
  apply(protocol::Despawn{.ID = kPlayer});
  EXPECT_FALSE(game.Sight());
}

TEST_F(ParticlesTest, PlacedParticlesStartOnceInSightAndFreezeOutOfIt) {
  game.Tick();
  // Tile 30, 30 is in sight of 20, 20 and holds two placed systems: only the first starts.
  ASSERT_EQ(game.Particles.Ground().size(), 1u);
  // A reference into the ground list, good only until the list changes; the checks after further
  // ticks index the list again.
  const GroundEmission& placed = game.Particles.Ground()[0];
  EXPECT_EQ(placed.Tile, (Tile{30, 30}));
  EXPECT_EQ(placed.Num, 5);
  EXPECT_TRUE(placed.Placed);
  ticks(3);
  apply(protocol::Position{.X = 55, .Y = 55});  // 30, 30 is now out of sight
  const auto frozen = game.Particles.Ground()[0].Emitter.Particles();
  ticks(10);
  EXPECT_EQ(game.Particles.Ground()[0].Emitter.Particles(), frozen);
  // The frozen emitter is still in the ground list but must not be offered for drawing.
  EXPECT_TRUE(inSight().empty());
  apply(protocol::Position{.X = 20, .Y = 20});
  ticks(10);
  EXPECT_EQ(game.Particles.Ground().size(), 1u);  // not started a second time
  EXPECT_NE(game.Particles.Ground()[0].Emitter.Particles(), frozen);
  EXPECT_EQ(inSight().size(), 1u);
}

TEST_F(ParticlesTest, AnAuraChangeLetsTheOldOneFadeOut) {
  apply(
      protocol::Spawn{.ID = 2, .X = 22, .Y = 22, .Look = {.Flags = protocol::kLookAuraParticle, .Aura = 5}});
  game.Tick();
  EXPECT_EQ(NumsAndStops(game.Actors.Find(2)->Emissions),
            (std::vector<std::pair<int64_t, bool>>{{5, false}}));
  // The message changes only the look. The swap happens in GiveOff at the next tick, which stops 5
  // and appends 7 behind it.
  apply(protocol::CharacterLook{.ID = 2, .Look = {.Flags = protocol::kLookAuraParticle, .Aura = 7}});
  game.Tick();
  EXPECT_EQ(NumsAndStops(game.Actors.Find(2)->Emissions),
            (std::vector<std::pair<int64_t, bool>>{{5, true}, {7, false}}));
  ticks(10);  // particles live 3 moves
  EXPECT_EQ(NumsAndStops(game.Actors.Find(2)->Emissions),
            (std::vector<std::pair<int64_t, bool>>{{7, false}}));
  // Without the flag the wanted aura counts as 0 whatever its number, so 7 is stopped and nothing
  // takes its place.
  apply(protocol::CharacterLook{.ID = 2, .Look = {.Aura = 7}});  // an animation, not particles
  ticks(10);
  EXPECT_TRUE(game.Actors.Find(2)->Emissions.empty());
}

TEST_F(ParticlesTest, RemovalsStopTheRightEmitters) {
  for (int i = 0; i < 2; ++i) apply(protocol::CharacterParticle{.ID = kPlayer, .Particle = 7});
  // Only the first of the two equal attachments stops. No tick has run, so the stopped one is
  // still in the list.
  apply(protocol::CharacterParticle{.ID = kPlayer, .Particle = 7, .Remove = true});
  EXPECT_EQ(NumsAndStops(game.Self()->Emissions),
            (std::vector<std::pair<int64_t, bool>>{{7, true}, {7, false}}));
  apply(protocol::CharacterParticle{.ID = 99, .Particle = 7});  // nobody: nothing

  game.Tick();  // the placed 5 on 30, 30 starts
  for (int i = 0; i < 2; ++i) apply(protocol::GroundParticle{.X = 30, .Y = 30, .Particle = 5});
  // Both sent emitters stop at this one message, while the map's own emitter with the same number
  // on the same tile runs on.
  apply(protocol::GroundParticle{.X = 30, .Y = 30, .Particle = 5, .Remove = true});
  std::vector<std::pair<bool, bool>> placedAndStopped;
  for (const GroundEmission& e : game.Particles.Ground())
    placedAndStopped.emplace_back(e.Placed, e.Emitter.Stopped());
  EXPECT_EQ(placedAndStopped,
            (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {false, true}}));
}

TEST_F(ParticlesTest, AnEmitterWithoutLifeVanishesAtTheNextTick) {
  // Life 0 leaves the duration to the system's own counter, and system 9 gives none: its emitter
  // is stopped from the start, yet holds a place in the list until a tick erases it.
  apply(protocol::GroundParticle{.X = 21, .Y = 21, .Particle = 9, .Life = 0});
  ASSERT_EQ(game.Particles.Ground().size(), 1u);
  EXPECT_TRUE(game.Particles.Ground()[0].Emitter.Stopped());
  game.Tick();
  EXPECT_EQ(game.Particles.Ground().size(), 1u);                       // only the placed one on 30, 30
  apply(protocol::GroundParticle{.X = 21, .Y = 21, .Particle = 404});  // no such system
  EXPECT_EQ(game.Particles.Ground().size(), 1u);
}

TEST_F(ParticlesTest, RainKeepsItsEmitterUntilItStops) {
  apply(protocol::Rain{.On = true, .Particle = 5});
  const particles::Emitter* weather = game.Weather();
  ASSERT_NE(weather, nullptr);
  ticks(3);
  const auto falling = weather->Particles();
  apply(protocol::Rain{.On = true, .Particle = 7});
  // The same address alone proves little, since a new emitter would sit in the same slot; the
  // unchanged particles on the next line show that the old one was kept.
  EXPECT_EQ(game.Weather(), weather);
  EXPECT_EQ(game.Weather()->Particles(), falling);
  apply(protocol::ChangeMap{.Map = 2});
  EXPECT_EQ(game.Weather(), weather);
  // Particle 0 takes the emitter away but not the rain itself: the game still counts as raining.
  apply(protocol::Rain{.On = true, .Particle = 0});
  EXPECT_EQ(game.Weather(), nullptr);
  EXPECT_TRUE(game.Raining);
  apply(protocol::Rain{.On = false, .Particle = 5});
  EXPECT_EQ(game.Weather(), nullptr);
  EXPECT_FALSE(game.Raining);
}

TEST_F(ParticlesTest, LyingItemsGiveOffTheirParticle) {
  // Looks at item emitters only, so others on the ground cannot disturb the lists. No tick runs in
  // this test, so stopped emitters stay visible.
  const auto items = [&] {
    std::vector<std::pair<int64_t, bool>> out;
    for (const GroundEmission& e : game.Particles.Ground())
      if (e.Item) out.emplace_back(e.Num, e.Emitter.Stopped());
    return out;
  };
  using List = std::vector<std::pair<int64_t, bool>>;
  apply(protocol::Ground{.Items = {{.X = 25, .Y = 25, .Graphic = 3, .Particle = 5}}});
  EXPECT_EQ(items(), (List{{5, false}}));
  // A new graphic with the same particle leaves the running emitter alone instead of starting it
  // over.
  apply(protocol::Ground{.Items = {{.X = 25, .Y = 25, .Graphic = 4, .Particle = 5}}});  // same particle
  EXPECT_EQ(items(), (List{{5, false}}));
  apply(protocol::Ground{.Items = {{.X = 25, .Y = 25, .Graphic = 4, .Particle = 7}}});
  EXPECT_EQ(items(), (List{{5, true}, {7, false}}));
  // Graphic 0 takes the item away: its emitter stops and no new one starts.
  apply(protocol::Ground{.Items = {{.X = 25, .Y = 25, .Graphic = 0}}});
  EXPECT_EQ(items(), (List{{5, true}, {7, true}}));
  EXPECT_FALSE(game.Ground.contains({25, 25}));
}

TEST_F(ParticlesTest, AMapChangeStartsThePlacedParticlesAgain) {
  game.Tick();
  apply(protocol::GroundParticle{.X = 21, .Y = 21, .Particle = 5});
  apply(protocol::ChangeMap{.Map = 1});
  EXPECT_TRUE(game.Particles.Ground().empty());
  // StepGround needs a sight rectangle, so the player has to be on the map before the tick can
  // start anything.
  apply(protocol::Spawn{.ID = kPlayer, .X = 20, .Y = 20});
  game.Tick();
  // The one emitter is the placed one, begun afresh because its tile's mark went with the old map;
  // the one sent to 21, 21 does not return.
  EXPECT_EQ(game.Particles.Ground().size(), 1u);
}

TEST_F(ParticlesTest, EndlessAttachmentsStayBounded) {
  // Ten more than the limit are sent, 74 for 64 places. No tick runs, so nothing is erased in
  // between and the count is exactly the limit.
  for (size_t i = 0; i < kMaxActorEmissions + 10; ++i)
    apply(protocol::CharacterParticle{.ID = kPlayer, .Particle = 5, .Life = -1});
  EXPECT_EQ(game.Self()->Emissions.size(), kMaxActorEmissions);
  for (size_t i = 0; i < kMaxGroundEmissions + 10; ++i)
    apply(protocol::GroundParticle{.X = 1, .Y = 1, .Particle = 5, .Life = -1});
  EXPECT_EQ(game.Particles.Ground().size(), kMaxGroundEmissions);
}

}  // namespace
}  // namespace tarvik::clientcore
