/*
 * Checks the bots form's arithmetic through direct calls, with no studio or server involved. Small
 * helpers turn lists into the indexed maps Percents takes and read shares back in the server's
 * class order, so that expected results can be written as plain lists. The tables pick numbers at
 * the edges: ties, overflow, limits and changes of step. Where a level is set through
 * SetPlanField, ClampPlan follows, because the setter doesn't apply the server's top level.
 */
#include "ui/studio/bots_plan.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarvik::studiomode {
namespace {

using studio::BotPlan;
using studio::Bots;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// A weight's position in the list becomes its index, which decides ties.
std::map<size_t, int64_t> indexed(const std::vector<int64_t>& weights) {
  std::map<size_t, int64_t> out;
  for (size_t i = 0; i < weights.size(); ++i) out[i] = weights[i];
  return out;
}

// A std::map iterates in key order, so the list comes out by index.
std::vector<int64_t> values(const std::map<size_t, int64_t>& shares) {
  std::vector<int64_t> out;
  for (const auto& [index, share] : shares) out.push_back(share);
  return out;
}

// Limits low enough for the tests to overshoot: 200 bots and level 40.
Bots threeClasses() {
  return Bots{.MaxCount = 200,
              .MaxLevel = 40,
              .Classes = {{"a", "A"}, {"b", "B"}, {"c", "C"}},
              .Trades = {{"pesca", "Pesca"}, {"tala", "Tala"}}};
}

// Reading through PlanField covers the "class." names as well, and a class missing from the plan
// shows as 0.
std::vector<int64_t> shares(const BotPlan& plan, const Bots& info) {
  std::vector<int64_t> out;
  for (const auto& c : info.Classes) out.push_back(PlanField(plan, "class." + c.ID));
  return out;
}

// Seven equal weights round down to 14 each, 98 in all, and the two points left go to the first
// two. In 3, -5, 1 the negative weight counts as 0, so the others are 3 and 1 out of 4.
TEST(BotsPlanTest, PercentsByLargestRemainderEvenForHugeWeights) {
  const struct {
    std::vector<int64_t> weights, want;
  } cases[] = {
      {{1, 1, 1}, {34, 33, 33}},
      {{1, 1, 1, 1, 1, 1, 1}, {15, 15, 14, 14, 14, 14, 14}},
      {{2, 1}, {67, 33}},
      {{0, 0, 0}, {0, 0, 0}},
      {{3, -5, 1}, {75, 0, 25}},
      // weight × 100 and the sum overflow 64 bits here.
      {{kMax, kMax, 1}, {50, 50, 0}},
      {{kMax / 3, kMax / 3 * 2}, {33, 67}},
      {{kMax, kMax, kMax, kMax}, {25, 25, 25, 25}},
  };
  for (const auto& c : cases) EXPECT_EQ(values(Percents(indexed(c.weights))), c.want) << c.weights[0];
}

TEST(BotsPlanTest, NormalKeepsTheServersClassesAndLimitsWithoutTouchingTheOriginal) {
  const Bots info = threeClasses();
  // The numbers start outside their limits, with high below low as well.
  BotPlan plan{.Count = 500,
               .LevelLow = 50,
               .LevelHigh = 3,
               .Classes = {{"a", 3}, {"b", 1}, {"gone", 9}},
               .Workers = 140,
               .Arena = -2,
               .ArenaLevel = 0};
  // The 9 of "gone" is dropped before sharing, so 3 and 1 out of 4 give 75 and 25; c, which the
  // plan doesn't name, is added with 0.
  const BotPlan normal = NormalPlan(plan, info);
  EXPECT_EQ(shares(normal, info), (std::vector<int64_t>{75, 25, 0}));
  EXPECT_EQ(normal.Classes.size(), 3u);
  EXPECT_EQ(normal.Classes.count("gone"), 0u);
  EXPECT_EQ(plan.Classes.count("gone"), 1u);
  EXPECT_EQ(normal.Count, 200);
  // Low is cut from 50 to 40 first, and high, at 3, is then raised to it.
  EXPECT_EQ(normal.LevelLow, 40);
  EXPECT_EQ(normal.LevelHigh, 40);
  EXPECT_EQ(normal.Workers, 100);
  EXPECT_EQ(normal.Arena, 0);
  EXPECT_EQ(normal.ArenaLevel, 1);
  // Weights the server may send, however large, still come out as percents.
  plan.Classes = {{"a", kMax}, {"b", kMax}, {"c", kMax}};
  EXPECT_EQ(shares(NormalPlan(plan, info), info), (std::vector<int64_t>{34, 33, 33}));
  // Without a level limit every level reads as 1.
  Bots flat = info;
  flat.MaxLevel = 0;
  const BotPlan one = NormalPlan({.LevelLow = 5, .LevelHigh = 9, .ArenaLevel = 7}, flat);
  EXPECT_EQ(one.LevelLow, 1);
  EXPECT_EQ(one.LevelHigh, 1);
  EXPECT_EQ(one.ArenaLevel, 1);
}

// "nadie" is no class of the server, so a, b and c share the 90 left as 36, 36 and 18, and the 10
// that no class holds goes to a, the first of the largest. Values outside 0 to 100 are clamped
// first: 105 acts as 100 and -4 as 0.
TEST(BotsPlanTest, SetShareRescalesTheOthers) {
  const Bots info = threeClasses();
  const struct {
    std::vector<int64_t> from;
    std::string id;
    int64_t value;
    std::vector<int64_t> want;
  } cases[] = {
      {{40, 40, 20}, "a", 33, {33, 45, 22}},     {{34, 33, 33}, "b", 38, {32, 38, 30}},
      {{100, 0, 0}, "a", 95, {95, 3, 2}},        {{100, 0, 0}, "a", 105, {100, 0, 0}},
      {{20, 30, 50}, "c", -4, {40, 60, 0}},      {{0, 0, 0}, "b", 100, {0, 100, 0}},
      {{40, 40, 20}, "nadie", 10, {46, 36, 18}},
  };
  for (const auto& c : cases) {
    BotPlan plan{.Classes = {{"a", c.from[0]}, {"b", c.from[1]}, {"c", c.from[2]}}};
    SetShare(plan, info, c.id, c.value);
    EXPECT_EQ(shares(plan, info), c.want) << c.id << " " << c.value;
  }
  // Going through SetPlanField covers the prefix route to SetShare; with no other class to take
  // the 5, the share stays at 100.
  const Bots single{.MaxLevel = 10, .Classes = {{"a", "A"}}};
  BotPlan alone{.Classes = {{"a", 100}}};
  SetPlanField(alone, single, "class.a", 95);
  EXPECT_EQ(alone.Classes.at("a"), 100);
}

// The rows around 20 and 100 go both ways to show that down retraces up. From 0 down the result is
// -1, since NudgeStep gives just the size of the step and leaves limits to ClampPlan.
TEST(BotsPlanTest, CountStepsAndFieldSteps) {
  const struct {
    std::string name;
    int64_t from;
    bool up;
    int64_t to;
  } cases[] = {
      {"count", 19, true, 20},     {"count", 20, true, 25},    {"count", 95, true, 100},
      {"count", 100, true, 110},   {"count", 110, false, 100}, {"count", 100, false, 95},
      {"count", 20, false, 19},    {"count", 999, true, 1009}, {"count", 1000, false, 990},
      {"count", 1000, true, 1100}, {"count", 0, false, -1},    {"workers", 50, true, 55},
      {"class.a", 10, false, 5},   {"low", 4, true, 5},        {"arenalevel", 3, false, 2},
  };
  for (const auto& c : cases) {
    const int64_t step = NudgeStep(c.name, c.from, c.up);
    EXPECT_EQ(c.up ? c.from + step : c.from - step, c.to) << c.name << " " << c.from;
  }
  // The largest count, about 9.2e18, still ends the loop without overflow: the step is a tenth of
  // 1e18.
  EXPECT_EQ(CountStep(kMax), 100'000'000'000'000'000);
}

TEST(BotsPlanTest, LevelsStayInOrder) {
  const Bots info = threeClasses();
  BotPlan plan{.LevelLow = 5, .LevelHigh = 10};
  // High 0 is stored as 1 and pulls low from 5 down to 1.
  SetPlanField(plan, info, "high", 0);
  ClampPlan(plan, info);
  EXPECT_EQ(plan.LevelLow, 1);
  EXPECT_EQ(plan.LevelHigh, 1);
  // Low 55 pushes high up to 55, and the clamp brings both to 40.
  SetPlanField(plan, info, "low", 55);
  ClampPlan(plan, info);
  EXPECT_EQ(plan.LevelLow, 40);
  EXPECT_EQ(plan.LevelHigh, 40);
  SetPlanField(plan, info, "colour", 3);
  EXPECT_EQ(PlanField(plan, "colour"), 0);
}

TEST(BotsPlanTest, SameComparesWithTheNormalisedPlanInForce) {
  Bots info = threeClasses();
  info.Plan = {.Count = 10,
               .LevelLow = 1,
               .LevelHigh = 15,
               .Classes = {{"a", 3}, {"b", 1}},
               .Trades = {"pesca", "tala"},
               .Pvp = "low",
               .ArenaLevel = 1};
  // Weights 3 and 1 become 75, 25 and 0, so the form equals the normalised plan and not the raw
  // one.
  BotPlan form = NormalPlan(info.Plan, info);
  EXPECT_TRUE(SamePlan(form, info));
  form.Trades = {"tala", "pesca"};
  EXPECT_TRUE(SamePlan(form, info));
  form.Classes["b"] = 26;
  EXPECT_FALSE(SamePlan(form, info));
  form.Classes["b"] = 25;
  // c has share 0, yet removing it changes the set of classes and so the answer.
  form.Classes.erase("c");
  EXPECT_FALSE(SamePlan(form, info));
  // Starting from a fresh copy leaves Breaks as the one difference.
  form = NormalPlan(info.Plan, info);
  form.Breaks = true;
  EXPECT_FALSE(SamePlan(form, info));
}

TEST(BotsPlanTest, NoticesNameThePlaceAndTheSpeed) {
  const Bots draft{.Draft = true}, live{.Draft = false};
  EXPECT_EQ(BotsSaid(&draft, {.Count = 0}), "Los bots se van.");
  EXPECT_EQ(BotsSaid(&live, {.Count = 1}), "Listo: un bot entra a jugar con los jugadores.");
  // With no reading the wording is that of the draft.
  EXPECT_EQ(BotsSaid(nullptr, {.Count = 12}),
            "Listo: 12 bots entran a jugar en el borrador, de a uno por segundo.");
  EXPECT_EQ(SpeedSaid(1, &live), "El servidor vuelve a la velocidad normal.");
  EXPECT_EQ(SpeedSaid(5, &draft), "El borrador corre x5: todo pasa 5 veces más rápido.");
}

}  // namespace
}  // namespace tarvik::studiomode
