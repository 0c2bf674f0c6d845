#include "foundation/clock/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/clock/random.h"

namespace tarvik::clock {
namespace {

TEST(Civil, ReadsAndWritesCalendarTimes) {
  struct Row {
    int64_t unixSeconds;
    int32_t offset;
    Civil local;
  };
  const Row rows[] = {
      {0, 0, {1970, 1, 1, 0, 0, 0}},
      {951'782'400, 0, {2000, 2, 29, 0, 0, 0}},   // leap day of a year divisible by 400
      {4'107'542'400, 0, {2100, 3, 1, 0, 0, 0}},  // 2100 is not a leap year
      {-1, 0, {1969, 12, 31, 23, 59, 59}},        // before 1970 rounds to the past
      {1'700'000'000, -3 * 3600, {2023, 11, 14, 19, 13, 20}},
      {1'700'000'000, 5 * 3600 + 1800, {2023, 11, 15, 3, 43, 20}},
  };
  for (const Row& row : rows) {
    const WallTime time{row.unixSeconds * kSecond, row.offset};
    EXPECT_EQ(LocalCivil(time), row.local) << row.unixSeconds;
    EXPECT_EQ(FromCivil(row.local, row.offset), time) << row.unixSeconds;
  }
}

TEST(Civil, KeepsTheNanosecondsOfTimesBefore1970) {
  const WallTime time{-1, 0};  // one nanosecond before the epoch
  EXPECT_EQ(time.UnixSeconds(), -1);
  EXPECT_EQ(time.Nanosecond(), 999'999'999);
  EXPECT_EQ(UtcCivil(time).Second, 59);
}

TEST(Civil, CarriesFieldsOutOfRange) {
  EXPECT_EQ(UtcCivil(FromCivil({2023, 12, 31, 24, 0, 0}, 0)), (Civil{2024, 1, 1, 0, 0, 0}));
  EXPECT_EQ(UtcCivil(FromCivil({2023, 13, 1, 0, 0, 0}, 0)), (Civil{2024, 1, 1, 0, 0, 0}));
}

TEST(SystemClocks, MoveForward) {
  const SystemMonotonic monotonic;
  const Nanos a = monotonic.Now();
  EXPECT_GE(monotonic.Now(), a);
  const SystemWall wall;
  EXPECT_GT(wall.Now().UnixSeconds(), 1'600'000'000);  // after 2020
  EXPECT_LT(std::abs(wall.Now().OffsetSeconds), 15 * 3600);
}

// Tests move the manual clocks while the tasks they started read them: no step is lost and no
// reader sees a time torn between two writes.
TEST(ManualClocks, AreSafeToShareBetweenThreads) {
  constexpr int kThreads = 4, kSteps = 20'000;
  ManualMonotonic monotonic(5);
  ManualWall wall;
  std::atomic<bool> torn = false, backwards = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Nanos last = 0;
      for (int i = 0; i < kSteps; ++i) {
        monotonic.Advance(1);
        const Nanos now = monotonic.Now();
        if (now < last) backwards = true;
        last = now;
        // Every time written keeps its offset equal to its nanoseconds modulo 1000; a read that
        // mixed two writes would break that.
        const int64_t n = int64_t{t} * 1'000'003 + i;
        if (i % 2 == 0) wall.Set({.UnixNanos = n, .OffsetSeconds = static_cast<int32_t>(n % 1000)});
        wall.Advance(kSecond);
        const WallTime seen = wall.Now();
        if (seen.OffsetSeconds != seen.UnixNanos % 1000) torn = true;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(monotonic.Now(), 5 + kThreads * kSteps);
  EXPECT_FALSE(backwards);
  EXPECT_FALSE(torn);
}

TEST(SeededRandom, RepeatsForOneSeedAndStaysInRange) {
  SeededRandom a(42), b(42), c(43);
  bool differs = false;
  double sum = 0;
  for (int i = 0; i < 10'000; ++i) {
    const double x = a.Next();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    EXPECT_EQ(x, b.Next());
    differs |= x != c.Next();
    sum += x;
  }
  EXPECT_TRUE(differs);
  EXPECT_NEAR(sum / 10'000, 0.5, 0.02);
}

TEST(SeededRandom, SeedZeroWorks) {
  SeededRandom zero(0);
  EXPECT_NE(zero.NextBits(), zero.NextBits());
}

}  // namespace
}  // namespace tarvik::clock
