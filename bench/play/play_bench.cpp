// A whole tick and frame of the play screen on the sample world with 60 characters around the
// player: with the built-in interface kit idle, with the kit redrawing because what it shows
// changes every tick, and the same frames with the base interface stopped, which is what the
// world, the windows and the scripts' wiring cost without the kit. Times leave the graphics
// driver's own time out.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/support/driver_time.h"
#include "bench/support/hidden_window.h"
#include "bench/support/play_session.h"
#include "bench/support/target.h"
#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/stream.h"
#include "platform/font/builtin.h"
#include "platform/gfx/draw.h"
#include "platform/net/pipe.h"
#include "support/sample_world.h"
#include "ui/app/open_game.h"
#include "ui/play/play_screen.h"
#include "wire/transport/conn.h"

namespace {

using namespace tarvik;

using bench::Session;

void run(benchmark::State& state, Session& s, bool change) {
  int frames = 0;
  const gfx::DrawStats first = gfx::Stats();
  for (auto _ : state) {
    state.SetIterationTime(bench::OutsideDriver([&] { s.Frame(change); }));
    if (++frames % 3 == 0) benchmark::DoNotOptimize(gfx::ReadPixels(s.target.Sub({0, 0, 1, 1})));
  }
  // What reached the driver, per frame: GPU calls, and the seconds it took them.
  const gfx::DrawStats last = gfx::Stats();
  const double n = std::max(frames, 1);
  state.counters["gpu_calls"] = static_cast<double>(last.Batches - first.Batches) / n;
  state.counters["driver_us"] = (last.DriverSeconds - first.DriverSeconds) / n * 1e6;
}

Session& withKit() {
  static Session s(true);
  return s;
}
Session& withoutKit() {
  static Session s(false);
  return s;
}

void KitIdle(benchmark::State& state) { run(state, withKit(), false); }
void KitChanging(benchmark::State& state) { run(state, withKit(), true); }
void NoKitIdle(benchmark::State& state) { run(state, withoutKit(), false); }
void NoKitChanging(benchmark::State& state) { run(state, withoutKit(), true); }

BENCHMARK(KitIdle)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);
BENCHMARK(KitChanging)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);
BENCHMARK(NoKitIdle)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);
BENCHMARK(NoKitChanging)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);

const bench::Target kTargets[] = {
    {.name = "a tick and frame with the kit and 60 actors, interface idle, driver apart, within 1 ms",
     .measured = "KitIdle/min_time:0.300/manual_time",
     .baseline = "NoKitIdle/min_time:0.300/manual_time",
     .goal = 0,
     .within = 0.001},
    {.name = "a tick and frame with the kit and 60 actors, interface changing, driver apart, within 4 ms",
     .measured = "KitChanging/min_time:0.300/manual_time",
     .baseline = "NoKitChanging/min_time:0.300/manual_time",
     .goal = 0,
     .within = 0.004},
};

}  // namespace

int main(int argc, char** argv) {
  return bench::InHiddenWindow([&] { return bench::RunBenchmarks(argc, argv, kTargets); });
}
