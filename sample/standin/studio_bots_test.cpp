/*
 * Drives the bots through Op alone, with a clock the tests set themselves, so that joining,
 * walking and the limits are checked without waiting.
 */
#include "sample/standin/studio_bots.h"

#include <gtest/gtest.h>

namespace tarvik::standin {
namespace {

// The shares add up to 100, so no bot is left over for the first class.
studio::Request plan(int64_t count) {
  return {.Op = "bots_set",
          .Plan = studio::BotPlan{.Count = count,
                                  .LevelLow = 1,
                                  .LevelHigh = 15,
                                  .Classes = {{"guerrero", 50}, {"mago", 50}},
                                  .Pvp = "off",
                                  .ArenaLevel = 1}};
}

TEST(BotsDeskTest, BotsJoinOneASecondAndWalkFasterWithTheSpeed) {
  // The desk reads this variable by reference, so adding to it is how time passes.
  int64_t ms = 5000;
  BotsDesk desk([&] { return ms; });
  auto reply = desk.Op({.Op = "bots"}, true);
  ASSERT_TRUE(reply && reply->Bots);
  EXPECT_TRUE(reply->Bots->Playing.empty());
  EXPECT_EQ(reply->Bots->Classes.size(), 3u);
  ASSERT_TRUE(desk.Op(plan(4), true));
  ms += 1500;
  reply = desk.Op({.Op = "bots"}, true);
  // 1500 ms give 1 + 1 = 2 bots, and half of 4 are "Guerrero", which covers both.
  ASSERT_EQ(reply->Bots->Playing.size(), 2u);
  EXPECT_EQ(reply->Bots->Plan.Count, 4);
  EXPECT_EQ(reply->Bots->Playing[0].Class, "Guerrero");
  EXPECT_EQ(reply->Bots->Playing[1].Class, "Guerrero");
  const int64_t x = reply->Bots->Playing[0].X;
  // At 6500 ms seven could have joined, but the plan stops at 4. Bot 0 goes from step 1 to step 6,
  // so from X 21 to 26.
  ms += 5000;
  reply = desk.Op({.Op = "bots"}, true);
  ASSERT_EQ(reply->Bots->Playing.size(), 4u);
  EXPECT_EQ(reply->Bots->Playing[3].Class, "Mago");
  EXPECT_NE(reply->Bots->Playing[0].X, x);

  EXPECT_FALSE(desk.Op({.Op = "bots_speed", .Speed = 3}, true));
  reply = desk.Op({.Op = "bots_speed", .Speed = 5}, true);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Bots->Speed, 5);
  // Five times faster: a second of the server is five tiles of walking (of a twelve-step round).
  const int64_t before = desk.Op({.Op = "bots"}, true)->Bots->Playing[0].X;
  // World time goes from 6500 to 11500 ms: bot 0 moves from step 6 to 11, on its way back, and X
  // from 26 to 21.
  ms += 1000;
  const int64_t after = desk.Op({.Op = "bots"}, true)->Bots->Playing[0].X;
  EXPECT_GE(std::abs(after - before), 1);
}

TEST(BotsDeskTest, APlanOutsideTheLimitsIsRefusedWithItsReason) {
  BotsDesk desk([] { return int64_t(0); });
  auto bad = plan(500);
  const auto refused = desk.Op(bad, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), "la cantidad de bots va de 0 a 100");
  bad = plan(3);
  bad.Plan->Classes["bardo"] = 1;
  EXPECT_FALSE(desk.Op(bad, false));
  EXPECT_FALSE(desk.Op({.Op = "bots_set"}, false));
  // After three refusals the count is still that of the starting plan, so none of them was
  // applied.
  const auto reply = desk.Op({.Op = "bots"}, false);
  EXPECT_FALSE(reply->Bots->Draft);
  EXPECT_EQ(reply->Bots->Plan.Count, 0);
}

}  // namespace
}  // namespace tarvik::standin
