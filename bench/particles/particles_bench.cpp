// Ticking the emitters of a busy screen: 200 emitters of 100 particles each, spawning, moving,
// spinning and falling. A tick must not allocate; the program counts every allocation made
// while the emitters tick and fails the target on any.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/support/target.h"
#include "foundation/clock/random.h"
#include "model/particles/emitter.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Every allocation of the program goes through here to be counted.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using tarvik::particles::Emitter;
using tarvik::particles::ParticleSystem;

constexpr int kEmitters = 200;
constexpr int kParticles = 100;
constexpr int kCountedTicks = 1000;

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

void Tick(benchmark::State& state) {
  tarvik::clock::SeededRandom dice(9);
  std::vector<Emitter> emitters = Screen(dice);
  for (auto _ : state) {
    for (Emitter& emitter : emitters) emitter.Step();
    benchmark::ClobberMemory();
  }
  state.counters["particles"] = kEmitters * kParticles;
}

// The same work a tick does without the emitter around it: one random draw per particle.
void DrawOnly(benchmark::State& state) {
  tarvik::clock::SeededRandom dice(9);
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kEmitters * kParticles; ++i) sum += dice.Next();
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(Tick)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawOnly)->Unit(benchmark::kMicrosecond);

// Allocation is counted apart from the timed runs, over many ticks of a fresh screen.
bool TicksAllocateNothing() {
  tarvik::clock::SeededRandom dice(9);
  std::vector<Emitter> emitters = Screen(dice);
  const long before = allocations.load();
  for (int t = 0; t < kCountedTicks; ++t) {
    for (Emitter& emitter : emitters) emitter.Step();
  }
  const long made = allocations.load() - before;
  // The counter itself is tested on a call that does allocate: the list Particles returns.
  const long listBefore = allocations.load();
  benchmark::DoNotOptimize(emitters.front().Particles());
  if (allocations.load() == listBefore) {
    std::printf("target particle ticks allocate nothing: the allocation counter does not count: short\n");
    return false;
  }
  std::printf(
      "target particle ticks allocate nothing: %ld allocations in %d ticks of %d emitters of %d, goal 0: "
      "%s\n",
      made, kCountedTicks, kEmitters, kParticles, made == 0 ? "holds" : "short");
  return made == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quiet = TicksAllocateNothing();
  const int timed = tarvik::bench::RunBenchmarks(argc, argv, {});
  return quiet && timed == 0 ? 0 : 1;
}
