// Painting a pond of 20,000 tiles with its shores on a large map, seams judged, against copying
// the map's tiles once: the painter's work (deciding blocks, choosing pieces, laying tiles,
// counting changes and seams) must stay within a few copies of the map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/target.h"
#include "model/terreno/paint.h"
#include "support/terrain_rules.h"

namespace {

using tarvik::grid::Grid;
using tarvik::grid::Tile;
using tarvik::terreno::Point;

constexpr int64_t kSide = 1000;
constexpr int64_t kRadius = 79;  // pi * 79^2 is just under 20,000 tiles

const Grid& Map() {
  static const Grid map = tarvik::testsupport::GrassMap(kSide, kSide);
  return map;
}

std::vector<Point> Pond() {
  std::vector<Point> tiles;
  for (int64_t y = -kRadius; y <= kRadius; ++y)
    for (int64_t x = -kRadius; x <= kRadius; ++x)
      if (x * x + y * y <= kRadius * kRadius) tiles.push_back({kSide / 2 + x, kSide / 2 + y});
  return tiles;
}

void PaintPond(benchmark::State& state) {
  const tarvik::terreno::Rules rules = tarvik::testsupport::PaintRules();
  const tarvik::terreno::Paint request{.Terrain = "agua", .Tiles = Pond()};
  for (auto _ : state) {
    state.PauseTiming();
    Grid map = Map().Clone();
    state.ResumeTiming();
    auto painted = tarvik::terreno::Apply(rules, map, request);
    if (!painted || painted->Edges == 0) {
      state.SkipWithError("the pond did not paint");
      break;
    }
    benchmark::DoNotOptimize(painted->Changed);
  }
}

void CopyTiles(benchmark::State& state) {
  const Grid& map = Map();
  for (auto _ : state) {
    std::vector<Tile> copy(map.Tiles().begin(), map.Tiles().end());
    benchmark::DoNotOptimize(copy.data());
  }
}

BENCHMARK(PaintPond)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyTiles)->Unit(benchmark::kMillisecond);

const tarvik::bench::Target kTargets[] = {
    {.name = "pond of 20,000 tiles on 1000x1000",
     .measured = "PaintPond",
     .baseline = "CopyTiles",
     .goal = 1.0 / 12},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
