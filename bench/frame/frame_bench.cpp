// The work of every frame must not allocate: ticking the emitters of a busy screen (200 emitters
// of 100 particles each, spawning, moving, spinning and falling) and reading the tiles of a view
// through a covered grid. The program counts every allocation made while they run and fails a
// target on any; the ticks and the reads are also timed, for the figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/support/allocations.h"
#include "bench/support/target.h"
#include "foundation/clock/random.h"
#include "model/grid/grid.h"
#include "model/particles/emitter.h"
#include "model/world/heading.h"

namespace {

using tarvik::grid::Grid;
using tarvik::particles::Emitter;
using tarvik::particles::ParticleSystem;

constexpr int kEmitters = 200;
constexpr int kParticles = 100;
constexpr int kCountedTicks = 1000;
constexpr int64_t kMapSide = 200;
constexpr int64_t kViewW = 17, kViewH = 13;

ParticleSystem Busy(int i) {
  ParticleSystem sys;
  sys.Particles = kParticles;
  sys.Graphics = {100, 101, 102, 103};
  sys.X1 = -16, sys.X2 = 16, sys.Y1 = -8, sys.Y2 = 8;
  sys.VX1 = -20, sys.VX2 = 20, sys.VY1 = -30, sys.VY2 = 0;
  sys.Life = {5, 40};
  sys.Friction = 8;
  sys.Spin = true, sys.SpinLow = -10, sys.SpinHigh = 10;
  sys.Gravity = i % 2 == 0, sys.GravityStrength = 2, sys.BounceStrength = -6;
  sys.MoveX = i % 3 == 0, sys.MX1 = -5, sys.MX2 = 5;
  sys.Speed = 0.5;
  return sys;
}

std::vector<Emitter> Screen(tarvik::clock::Random& dice) {
  std::vector<Emitter> emitters;
  emitters.reserve(kEmitters);
  for (int i = 0; i < kEmitters; ++i) emitters.emplace_back(Busy(i), -1, dice);
  return emitters;
}

// A covered map with some flips, as the client core holds the current map.
Grid CoveredMap() {
  Grid map = Grid::Sized(kMapSide, kMapSide);
  Grid view = map.Cover();
  for (int64_t i = 1; i <= kMapSide; i += 3) view.SetBlocked(i, i, true);
  return view;
}

// Reads every tile of a view around each point of a walk, as drawing does, and steps the walker.
int64_t ReadViews(const Grid& map, int walks) {
  int64_t seen = 0;
  tarvik::world::Point at{20, 20};
  for (int w = 0; w < walks; ++w) {
    at = tarvik::world::Step(w % 40 < 20 ? tarvik::world::Heading::East : tarvik::world::Heading::West, at);
    for (int64_t y = at.Y - kViewH / 2; y <= at.Y + kViewH / 2; ++y) {
      for (int64_t x = at.X - kViewW / 2; x <= at.X + kViewW / 2; ++x) {
        const auto tile = map.At(x, y);
        seen += tile.Blocked + tile.Layers[0];
      }
    }
  }
  return seen;
}

void Tick(benchmark::State& state) {
  tarvik::clock::SeededRandom dice(9);
  std::vector<Emitter> emitters = Screen(dice);
  for (auto _ : state) {
    for (Emitter& emitter : emitters) emitter.Step();
    benchmark::ClobberMemory();
  }
}

void ViewReads(benchmark::State& state) {
  const Grid map = CoveredMap();
  for (auto _ : state) benchmark::DoNotOptimize(ReadViews(map, 1));
}

BENCHMARK(Tick)->Unit(benchmark::kMicrosecond);
BENCHMARK(ViewReads)->Unit(benchmark::kMicrosecond);

// Allocations made by `work`, counted apart from the timed runs; a verdict line in the form of
// the speed targets.
bool AllocatesNothing(const char* name, const std::function<void()>& work, const char* what) {
  const long before = tarvik::bench::Allocations();
  work();
  return tarvik::bench::NoAllocations(name, tarvik::bench::Allocations() - before, what);
}

}  // namespace

int main(int argc, char** argv) {
  tarvik::clock::SeededRandom dice(9);
  std::vector<Emitter> emitters = Screen(dice);
  const Grid map = CoveredMap();
  bool quiet = tarvik::bench::CounterCounts();
  quiet &= AllocatesNothing(
      "particle ticks allocate nothing",
      [&] {
        for (int t = 0; t < kCountedTicks; ++t) {
          for (Emitter& emitter : emitters) emitter.Step();
        }
      },
      "1000 ticks of 200 emitters of 100");
  int64_t seen = 0;
  quiet &= AllocatesNothing(
      "tile reads and steps allocate nothing", [&] { seen = ReadViews(map, 1000); },
      "1000 steps, reading a 17x13 view after each");
  benchmark::DoNotOptimize(seen);
  const int timed = tarvik::bench::RunBenchmarks(argc, argv, {});
  return quiet && timed == 0 ? 0 : 1;
}
