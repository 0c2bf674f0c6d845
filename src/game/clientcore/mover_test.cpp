#include "game/clientcore/mover.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarvik::clientcore {
namespace {

using world::Heading;

TEST(Mover, PacesAndOffsets) {
  EXPECT_EQ(PerTickOf(0.0001), 2);
  EXPECT_EQ(PerTickOf(0), 1);
  EXPECT_EQ(PerTickOf(0.144), 2400);
  Mover mover(5, 5, Heading::South);
  mover.Walk(Heading::East);
  for (int i = 0; i < 13; ++i) mover.Tick();
  EXPECT_TRUE(mover.Moving());
  mover.Tick();
  EXPECT_FALSE(mover.Moving());
  Mover near(5, 5, Heading::South);
  near.Walk(Heading::East);
  near.SetPerTick(31999);
  near.Tick();
  EXPECT_EQ(near.OffsetAhead(0), (Offset{-1, 0}));
  EXPECT_EQ(near.OffsetAhead(1), (Offset{0, 0}));
}

// Paces round halves away from zero: 2.5 is 3 and 4.5 is 5 (rounding to even would give 2 and 4).
TEST(Mover, PaceRoundsHalvesAwayFromZero) {
  EXPECT_EQ(PerTickOf(0.00015), 3);
  EXPECT_EQ(PerTickOf(0.00027), 5);
  EXPECT_EQ(PerTickOf(std::numeric_limits<double>::quiet_NaN()), 1);
  EXPECT_GT(PerTickOf(std::numeric_limits<double>::infinity()), 0);
  Mover mover;
  mover.Pace(0.00015);
  EXPECT_EQ(mover.PerTick(), 3);
}

// Drawing between ticks: the offset points back to where the step began, less what the next
// fraction of a tick will cover, rounded up to whole pixels.
TEST(Mover, OffsetsBetweenTicks) {
  struct Case {
    Heading Way;
    double Fraction;
    Offset Want;
  };
  const Case cases[] = {
      {Heading::North, 0, {0, 32}},    {Heading::East, 0, {-32, 0}},  {Heading::South, 0, {0, -32}},
      {Heading::West, 0, {32, 0}},     {Heading::West, 0.5, {31, 0}}, {Heading::West, 1, {30, 0}},
      {Heading::West, 7, {30, 0}},     {Heading::West, -3, {32, 0}},  {Heading::None, 0, {0, 0}},
      {Heading::North, 0.25, {0, 32}},
  };
  for (const Case& c : cases) {
    Mover mover(5, 5, Heading::South);
    mover.Walk(c.Way);
    EXPECT_EQ(mover.OffsetAhead(c.Fraction), c.Want) << static_cast<int>(c.Way) << " " << c.Fraction;
  }
  Mover still(5, 5, Heading::South);
  still.Walk(Heading::None);  // not a heading: no tile moved
  EXPECT_EQ(still.X, 5);
  EXPECT_EQ(still.Y, 5);
}

// What the last tick went past the tile carries into a step begun before the next tick only.
TEST(Mover, SpareDistanceLastsOneTick) {
  Mover carried(5, 5, Heading::South);
  carried.Walk(Heading::East);
  for (int i = 0; i < 14; ++i) carried.Tick();  // 14 × 2400 is 1600 past the tile
  carried.Walk(Heading::East);
  EXPECT_EQ(carried.Remaining(), 32000 - 1600);
  Mover rested(5, 5, Heading::South);
  rested.Walk(Heading::East);
  for (int i = 0; i < 15; ++i) rested.Tick();  // one tick at rest forgets it
  rested.Walk(Heading::East);
  EXPECT_EQ(rested.Remaining(), 32000);
  EXPECT_EQ(rested.X, 7);
}

TEST(Mover, WalkingAnimationFrames) {
  Mover mover(5, 5, Heading::South);
  mover.Walk(Heading::East);
  for (int i = 0; i < 7; ++i) mover.Tick();
  EXPECT_EQ(mover.WalkTicks(), 3);  // 7 × 18 / 60 = 2.1, rounded up
  EXPECT_EQ(mover.WalkTicksAt(0), 3);
  EXPECT_EQ(mover.WalkTicksAt(1), 3);
  EXPECT_EQ(mover.WalkTicksAt(2), 5);  // 4.2
  EXPECT_EQ(mover.WalkTicksAt(1e300), std::numeric_limits<int64_t>::max());
  mover.Place(9, 9);
  EXPECT_EQ(mover.WalkTicks(), 0);
  EXPECT_FALSE(mover.Moving());
  EXPECT_EQ(mover.Now(), (Offset{0, 0}));
}

}  // namespace
}  // namespace tarvik::clientcore
