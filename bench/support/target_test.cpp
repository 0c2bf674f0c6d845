/*
 * Feeds hand-made measurements to Results and checks the verdicts of Judge, mostly down to the
 * exact text, so a change of wording or rounding fails here. No benchmark runs and no clock is
 * read.
 */
#include "bench/support/target.h"

#include <gtest/gtest.h>

namespace tarvik::bench {
namespace {

TEST(BenchTarget, JudgesThroughputAgainstTheBaselineOfTheSameRun) {
  Results results;
  results.Add("Hash", {.seconds = 0.004, .bytes = 4e6});  // 1 GB/s
  results.Add("Copy", {.seconds = 0.001, .bytes = 4e6});  // 4 GB/s
  // The ratio equals the goal exactly, which pins the comparison as "at least".
  const Verdict holds = Judge({"hash", "Hash", "Copy", 0.25}, results);
  EXPECT_TRUE(holds.holds);
  EXPECT_EQ(holds.line, "target hash: 1 GB/s (0.25x) against Copy 4 GB/s, goal 0.25x: holds");
  const Verdict short_of = Judge({"hash", "Hash", "Copy", 0.3}, results);
  EXPECT_FALSE(short_of.holds);
  EXPECT_EQ(short_of.line, "target hash: 1 GB/s (0.25x) against Copy 4 GB/s, goal 0.3x: short");
}

// Without bytes the speeds are 1 / 0.02 = 50 and 1 / 0.01 = 100 operations a second, hence 0.5x.
TEST(BenchTarget, TimesWithoutBytesCompareOperationsPerSecond) {
  Results results;
  results.Add("Load", {.seconds = 0.02});
  results.Add("Inflate", {.seconds = 0.01});
  const Verdict verdict = Judge({"load", "Load", "Inflate", 0.5}, results);
  EXPECT_TRUE(verdict.holds);
  EXPECT_EQ(verdict.line, "target load: 20 ms (0.5x) against Inflate 10 ms, goal 0.5x: holds");
}

TEST(BenchTarget, ATimeLimitHoldsBesideTheRatio) {
  Results results;
  results.Add("Ready", {.seconds = 0.12});
  results.Add("Bare", {.seconds = 0.002});
  // A goal of 0 accepts the ratio of 0.002 / 0.12, so the time limit alone decides: 0.12 passes
  // 0.15 and fails 0.1.
  const Verdict holds =
      Judge({.name = "ready", .measured = "Ready", .baseline = "Bare", .goal = 0, .within = 0.15}, results);
  EXPECT_TRUE(holds.holds);
  EXPECT_EQ(holds.line,
            "target ready: 120 ms (0.0167x) against Bare 2 ms, goal 0x and at most 150 ms: holds");
  EXPECT_FALSE(
      Judge({.name = "ready", .measured = "Ready", .baseline = "Bare", .goal = 0, .within = 0.1}, results)
          .holds);
}

TEST(BenchTarget, TakesTheMedianRunAndCallsAMissingBenchmarkShort) {
  Results results;
  // Added out of order so that the first run (0.009), the fastest (0.001) and the mean (0.004) all
  // differ from the median.
  for (double seconds : {0.009, 0.001, 0.002}) results.Add("Copy", {.seconds = seconds, .bytes = 1e6});
  ASSERT_TRUE(results.Find("Copy"));
  EXPECT_DOUBLE_EQ(results.Find("Copy")->seconds, 0.002);
  EXPECT_FALSE(results.Find("Hash"));
  const Verdict verdict = Judge({"hash", "Hash", "Copy", 0.1}, results);
  EXPECT_FALSE(verdict.holds);
  EXPECT_EQ(verdict.line, "target hash: not measured (Hash or Copy did not run), goal 0.1x: short");
}

}  // namespace
}  // namespace tarvik::bench
