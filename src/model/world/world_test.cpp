/*
 * Tests headings, rectangles and triggers at their limits: bytes outside the named values, the
 * first tile past an edge and extreme 64-bit coordinates.
 */
#include <gtest/gtest.h>

#include "model/world/heading.h"
#include "model/world/place.h"
#include "model/world/trigger.h"

namespace tarvik::world {
namespace {

TEST(Heading, StepsOneTileAndAnythingElseStaysPut) {
  EXPECT_EQ(Step(Heading::East, {5, 5}), (Point{6, 5}));
  EXPECT_EQ(Step(Heading::North, {5, 5}), (Point{5, 4}));
  EXPECT_EQ(Step(Heading::South, {5, 5}), (Point{5, 6}));
  EXPECT_EQ(Step(Heading::West, {5, 5}), (Point{4, 5}));
  // 0 and 5 lie just outside the valid range 1 to 4.
  for (int value : {0, 5, 200, 255}) {
    const auto heading = static_cast<Heading>(value);
    EXPECT_FALSE(Valid(heading));
    EXPECT_EQ(Step(heading, {5, 5}), (Point{5, 5})) << value;
  }
}

TEST(Rect, HoldsItsColumnsAndRowsOnly) {
  const Rect rect{10, 10, 2, 3};
  EXPECT_TRUE(rect.Holds(11, 12));
  EXPECT_TRUE(rect.Holds(10, 10));
  EXPECT_FALSE(rect.Holds(12, 10));
  EXPECT_FALSE(rect.Holds(10, 13));
  EXPECT_FALSE(rect.Holds(9, 11));
  EXPECT_FALSE((Rect{0, 0, -5, 5}.Holds(0, 0)));
  // Extreme values from a file must not overflow.
  EXPECT_TRUE((Rect{INT64_MIN, 0, INT64_MAX, 1}.Holds(-2, 0)));
  // The start plus the size is -1, the first column outside. The unsigned distance from the start
  // is INT64_MAX, which is not below the size.
  EXPECT_FALSE((Rect{INT64_MIN, 0, INT64_MAX, 1}.Holds(-1, 0)));
  // Here the unsigned difference wraps to 1, so only the test v >= start rejects the point.
  EXPECT_FALSE((Rect{INT64_MAX, 0, INT64_MAX, 1}.Holds(INT64_MIN, 0)));
}

TEST(Trigger, TableAndTestsAcceptAnyByte) {
  EXPECT_EQ(TriggerName(kRoof), "roof");
  EXPECT_EQ(TriggerName(kRoofOnly), "roof_only");
  EXPECT_EQ(TriggerName(kBridge), "bridge");
  EXPECT_EQ(TriggerName(23), "");
  EXPECT_EQ(TriggerName(200), "");
  EXPECT_FALSE(UnderRoof(kBadSpawn));
  EXPECT_TRUE(UnderRoof(kSafeZone));
  EXPECT_TRUE(UnderRoof(200));
  EXPECT_FALSE(UnderRoof(127));
  // The counter is an int, since a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int t = 0; t < 256; ++t) {
    // Written out apart from kTriggers, so a changed flag in the table shows up as a failure here.
    const bool underRoof = t == 1 || t == 2 || t == 4 || t == 8 || t == 16 || t == 22 || t >= 128;
    const bool water = t == 10 || t == 12 || t == 16 || t == 18;
    EXPECT_EQ(UnderRoof(uint8_t(t)), underRoof) << t;
    EXPECT_EQ(IsWaterTrigger(uint8_t(t)), water) << t;
    EXPECT_EQ(IsRoofGroup(uint8_t(t)), t >= 128) << t;
  }
}

}  // namespace
}  // namespace tarvik::world
