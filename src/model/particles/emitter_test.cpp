/*
 * Drives emitters step by step and checks where their particles end up. Most tests start from one
 * simple particle system, change a few of its numbers, and use a random source with a constant
 * value, so the positions can be worked out by hand. They cover the pace of moves, spawning, the
 * end of an emitter's life, the rounding of the graphic pick, motion, and extreme numbers.
 */
#include "model/particles/emitter.h"

#include <random>

#include <gtest/gtest.h>

namespace tarvik::particles {
namespace {

class Fixed final : public clock::Random {
 public:
  // With 0 a roll gives the low end of its range, and with 0.5 the middle.
  explicit Fixed(double value) : value_(value) {}
  double Next() override { return value_; }

 private:
  double value_;
};

class Uniform final : public clock::Random {
 public:
  double Next() override { return uniform_(engine_); }

 private:
  // The fixed seed makes the sequence repeat from run to run, so the statistical check below does
  // not fail by chance now and then.
  std::mt19937_64 engine_{7};
  std::uniform_real_distribution<double> uniform_{0, 1};
};

// One particle that spawns at the point with speed (1, 0) and lives `life` moves: its x counts
// the moves made.
ParticleSystem counting(int64_t life = 100) {
  ParticleSystem sys;
  sys.Particles = 1;
  sys.Graphics = {7};
  sys.VX1 = sys.VX2 = 1;
  sys.Friction = 1;
  sys.Life = {life, life};
  return sys;
}

// The life of -1 keeps the emitter running. The spawning move also adds the speed, so X equals the
// number of moves; at(0) needs at least one move, as nothing is visible before it.
int64_t movesAfter(double speed, int steps) {
  ParticleSystem sys = counting();
  sys.Speed = speed;
  Fixed dice(0);
  Emitter emitter(sys, -1, dice);
  for (int i = 0; i < steps; ++i) emitter.Step();
  return emitter.Particles().at(0).X;
}

TEST(Emitter, SpeedIsTheThresholdBetweenMoves) {
  // Each step adds 0.6 and a move needs a sum above the speed, after which the sum returns to 0.
  // With speed 1 the sums are 0.6 and 1.2, so every second step moves. Speed 0.6 gives the same,
  // since reaching the threshold is not enough.
  EXPECT_EQ(movesAfter(0, 4), 4);
  EXPECT_EQ(movesAfter(1, 4), 2);
  EXPECT_EQ(movesAfter(0.6, 4), 2);
}

TEST(Emitter, FirstMoveSpawnsEveryParticle) {
  ParticleSystem sys = counting(10);
  sys.Particles = 5;
  sys.X1 = 3, sys.X2 = 3;
  Fixed dice(0.5);
  Emitter emitter(sys, -1, dice);
  emitter.Step();
  const auto visible = emitter.Particles();
  ASSERT_EQ(visible.size(), 5u);
  // X is 4: spawned at 3, then moved by 1 in the same step.
  for (const Particle& p : visible) EXPECT_EQ(p, (Particle{4, 0, 7, 0}));

  // With no graphics to pick from, a spawned particle keeps graphic 0 and stays invisible.
  sys.Graphics.clear();
  Emitter blind(sys, -1, dice);
  blind.Step();
  EXPECT_TRUE(blind.Particles().empty());
}

TEST(Emitter, StopsAfterItsLifeAndIsDoneWhenParticlesVanish) {
  Fixed dice(0);
  Emitter emitter(counting(2), 3, dice);
  // The particle's life goes 2 to 1, then 1 to 0; the third move respawns it and leaves 1, and the
  // emitter stops at the end of that move.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(emitter.Stopped()) << i;
    emitter.Step();
  }
  EXPECT_TRUE(emitter.Stopped());
  emitter.Step();  // life 1 to 0, still drawn
  EXPECT_FALSE(emitter.Done());
  EXPECT_EQ(emitter.Particles().size(), 1u);
  emitter.Step();  // life 0 while stopped: gone
  EXPECT_TRUE(emitter.Done());
  EXPECT_TRUE(emitter.Particles().empty());

  ParticleSystem still = counting();
  still.LifeCounter = 0;
  // Life 0 falls back to LifeCounter, also 0 here, so the emitter starts stopped with no visible
  // particle and is done without a step.
  EXPECT_TRUE(Emitter(still, 0, dice).Done());
  still.LifeCounter = 2;
  EXPECT_FALSE(Emitter(still, 0, dice).Stopped());
}

TEST(Emitter, ParticlesBornWithoutLifeVanishOnceStopped) {
  ParticleSystem sys = counting(0);  // a left-out Life reads as 0 to 0
  Fixed dice(0);
  Emitter emitter(sys, -1, dice);
  // The spawning move takes the life from 0 to -1, so it never equals 0 again and no respawn
  // follows.
  for (int i = 0; i < 3; ++i) emitter.Step();
  EXPECT_EQ(emitter.Particles().size(), 1u) << "while running it keeps moving with its graphic";
  EXPECT_EQ(emitter.Particles()[0].X, 3) << "and never respawns";
  emitter.Stop();
  emitter.Step();
  EXPECT_TRUE(emitter.Done());
}

TEST(Emitter, GraphicPickRoundsHalfToEven) {
  ParticleSystem sys = counting();
  sys.Graphics = {10, 20, 30};
  // k = nearest(dice * 2 + 1): 1.5 and 2.5 both go to 2.
  for (const auto& [dice, want] :
       {std::pair{0.0, 10}, {0.2499, 10}, {0.25, 20}, {0.75, 20}, {0.7501, 30}, {0.9999, 30}}) {
    Fixed fixed(dice);
    Emitter emitter(sys, -1, fixed);
    emitter.Step();
    EXPECT_EQ(emitter.Particles().at(0).Graphic, want) << dice;
  }
  Uniform uniform;
  int middle = 0;
  for (int i = 0; i < 2000; ++i) {
    Emitter emitter(sys, -1, uniform);
    emitter.Step();
    middle += emitter.Particles().at(0).Graphic == 20;
  }
  // Draws from 0.25 to 0.75 pick the middle graphic, half of 2000; the margin of 100 is over four
  // standard deviations.
  EXPECT_NEAR(middle, 1000, 100);
  sys.Graphics = {5};
  Fixed dice(0.99);
  Emitter single(sys, -1, dice);
  single.Step();
  EXPECT_EQ(single.Particles().at(0).Graphic, 5);
}

TEST(Emitter, FrictionDividesTheSpeed) {
  ParticleSystem sys = counting();
  sys.VX1 = sys.VX2 = 3;
  sys.VY1 = sys.VY2 = -3;
  sys.Friction = 2;
  Fixed dice(0);
  Emitter half(sys, -1, dice);
  half.Step();
  // Division truncates towards zero: 3 / 2 gives 1 and -3 / 2 gives -1.
  EXPECT_EQ(half.Particles()[0], (Particle{1, -1, 7, 0}));
  sys.Friction = -1;
  Emitter against(sys, -1, dice);
  against.Step();
  EXPECT_EQ(against.Particles()[0], (Particle{-3, 3, 7, 0}));
  // A divisor of 0 skips the position update, so the particle stays where it spawned.
  sys.Friction = 0;
  Emitter still(sys, -1, dice);
  still.Step();
  still.Step();
  EXPECT_EQ(still.Particles()[0], (Particle{0, 0, 7, 0}));
}

TEST(Emitter, GravityBouncesBelowThePoint) {
  ParticleSystem sys = counting();
  sys.VX1 = sys.VX2 = 0;
  sys.Y1 = sys.Y2 = 1;
  sys.Gravity = true;
  sys.GravityStrength = 1;
  sys.BounceStrength = -5;
  Fixed dice(0);
  Emitter emitter(sys, -1, dice);
  emitter.Step();
  EXPECT_EQ(emitter.Particles()[0].Y, 1);
  // Y is 1, above 0, so the bounce speed of -5 replaces the fall and Y becomes -4.
  emitter.Step();
  EXPECT_EQ(emitter.Particles()[0].Y, -4);
  emitter.Step();  // above the point: gravity alone, -5 + 1
  EXPECT_EQ(emitter.Particles()[0].Y, -8);
}

TEST(Emitter, SpinTurnsByAFifthOfTheRoll) {
  ParticleSystem sys = counting();
  sys.Spin = true;
  sys.SpinLow = sys.SpinHigh = 2.5;  // rounds to 2
  Fixed dice(0);
  Emitter emitter(sys, -1, dice);
  // The spawning move does not turn, so three steps make two turns of 2 / 5 degrees.
  for (int i = 0; i < 3; ++i) emitter.Step();
  EXPECT_DOUBLE_EQ(emitter.Particles()[0].Angle, 0.8);
  sys.SpinLow = sys.SpinHigh = -1000;
  Emitter back(sys, -1, dice);
  for (int i = 0; i < 11; ++i) back.Step();
  // Ten turns of -200 make -2000; fmod takes off whole turns and keeps the sign, leaving -200.
  EXPECT_DOUBLE_EQ(back.Particles()[0].Angle, -2000.0 + 1800);
}

TEST(Emitter, OutsideNumbersAreBounded) {
  ParticleSystem sys = counting();
  sys.Particles = int64_t{1} << 40;
  sys.VX1 = sys.VX2 = INT64_MIN;
  sys.VY1 = sys.VY2 = INT64_MAX;
  sys.Friction = -1;
  sys.Life = {INT64_MIN, INT64_MIN};
  Fixed dice(0);
  Emitter emitter(sys, -1, dice);
  emitter.Step();
  // Y needs the second move: negating INT64_MAX gives INT64_MIN + 1, and only the next addition
  // saturates at INT64_MIN. X is at its limit after the first move and must stay there, and the
  // life, already at the minimum, is not lowered further.
  emitter.Step();
  const auto visible = emitter.Particles();
  ASSERT_EQ(visible.size(), size_t(kMaxParticles));
  EXPECT_EQ(visible[0].X, INT64_MAX);
  EXPECT_EQ(visible[0].Y, INT64_MIN);
}

}  // namespace
}  // namespace tarvik::particles
