#include "ui/play/stats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tarvik::play {
namespace {

// Lines fall due at the first tick and then every 10 s from that moment, whenever the ticks come;
// a stall longer than the period gives one line, not one for each period missed.
TEST(Stats, LinesFallDueEveryPeriodFromTheFirst) {
  Stats stats;
  constexpr clock::Nanos s = clock::kSecond;
  std::vector<clock::Nanos> due;
  for (const clock::Nanos at :
       {5 * s, 6 * s, 14 * s, 15 * s, 15 * s, 24 * s, 25 * s + 1, 61 * s, 62 * s, 71 * s})
    if (stats.Due(at)) due.push_back(at);
  EXPECT_EQ(due, (std::vector<clock::Nanos>{5 * s, 15 * s, 25 * s + 1, 61 * s, 71 * s}));
}

// Each line gives the lowest heap reading since the line before, and a line without a reading
// gives none.
TEST(Stats, EachLineGivesTheLowestHeapSinceTheLastOne) {
  Stats stats;
  constexpr clock::Nanos s = clock::kSecond;
  struct Tick {
    clock::Nanos At;
    std::optional<int64_t> Heap;
  };
  const std::vector<Tick> ticks = {{5 * s, 70},  {6 * s, 30},  {9 * s, 50},  {15 * s, 60}, {16 * s, 80},
                                   {20 * s, {}}, {25 * s, 90}, {30 * s, {}}, {35 * s, {}}};
  std::vector<std::optional<int64_t>> lines;
  for (const Tick& t : ticks) {
    stats.Heap(t.Heap);
    if (stats.Due(t.At)) lines.push_back(stats.TakeHeap());
  }
  EXPECT_EQ(lines, (std::vector<std::optional<int64_t>>{70, 30, 80, std::nullopt}));
}

TEST(Stats, CountsTicksThatFoundTheInboxFull) {
  Stats stats;
  for (const size_t waiting : {0, 1023, 1024, 3, 1024, 1025}) stats.Tick(waiting, 1024);
  EXPECT_EQ(stats.Ticks(), 6);
  EXPECT_EQ(stats.FullTicks(), 3);
  EXPECT_EQ(StatsLine({.Heap = 123, .Images = 4, .Budget = 5, .FullTicks = 3, .Ticks = 6}),
            "stats: heap 123 B, images 4 of 5 B, inbox full 3 of 6 ticks, textures 0 B in 0 ()");
  EXPECT_EQ(StatsLine({}), "stats: heap ? B, images 0 of 0 B, inbox full 0 of 0 ticks, textures 0 B in 0 ()");
}

// Every texture counts towards the bytes; only the eight largest are named.
TEST(Stats, TheLineSumsTheTexturesAndNamesTheLargest) {
  std::vector<gfx::TextureSize> textures{{1280, 720}, {2048, 64}};
  EXPECT_EQ(StatsLine({.Textures = textures}),
            "stats: heap ? B, images 0 of 0 B, inbox full 0 of 0 ticks, textures 4210688 B in 2 (1280x720 "
            "2048x64)");
  textures.resize(10, {2, 1});
  EXPECT_THAT(StatsLine({.Textures = textures}),
              testing::EndsWith("textures 4210752 B in 10 (1280x720 2048x64 2x1 2x1 2x1 2x1 2x1 2x1 ...)"));
}

}  // namespace
}  // namespace tarvik::play
