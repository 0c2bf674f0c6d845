// A steady home frame: seven servers on the rail, the play panel with its glass, the character
// row, the gold button and the animated backdrop with its embers. Its CPU time (the graphics
// driver's own time apart) beyond that of drawing the cached background alone must stay under a
// millisecond, and once its pictures are built a frame must allocate nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench/support/allocations.h"
#include "bench/support/driver_time.h"
#include "bench/support/hidden_window.h"
#include "bench/support/target.h"
#include "platform/font/builtin.h"
#include "platform/gfx/draw.h"
#include "ui/home/home.h"
#include "ui/home/view.h"

namespace {

using namespace tarvik;

struct Screen {
  Screen() {
    auto loaded = font::LoadBuiltin();
    if (!loaded) std::abort();
    kit = std::make_unique<launcherkit::Kit>(*loaded);
    backdrop = std::make_unique<launcherkit::Backdrop>(*kit);
    home::Services services;
    services.Prefs = [this]() -> const clientcore::Prefs& { return prefs; };
    services.Measure = [this](std::string_view t, double size, float weight) {
      return kit->Measure(t, launcherkit::Type::Text, size, weight);
    };
    prefs.Account = "lira@ejemplo.com";
    model = std::make_unique<home::Home>(std::move(services), crew, clock, "");
    const char* bases[] = {"ferrow@1.2", "hollin@3",  "mirrak@1", "corvath@2",
                           "quessel@1",  "doltane@4", "villa@1"};
    for (int i = 0; i < 7; ++i) {
      home::Server s;
      s.ID = "s" + std::to_string(i), s.Name = "Servidor número " + std::to_string(i), s.Base = bases[i];
      s.Online = i != 2, s.Players = 10 * i;
      model->servers.push_back(s);
      home::Character c;
      c.Server = s.ID, c.Name = "Personaje" + std::to_string(i), c.Class = "Mago", c.Level = i + 1;
      model->characters.push_back(c);
      if (i == 0) model->characters.push_back(c);
    }
    model->selected = "s0";
    model->chosen = 1;
    home::Visiting visiting;
    visiting.Done = home::Visit{.Missing = 48'000'000};
    model->visits.insert_or_assign("s0", std::move(visiting));
    view = std::make_unique<home::View>(*kit, *backdrop, std::vector<std::string>{});
  }
  void Frame(uint64_t frame) { view->Draw(render::Canvas(target), *model, {}, frame); }
  void Background(uint64_t frame) {
    (void)frame;
    render::DrawImage(render::Canvas(target), backdrop->Hero(1));
  }
  void Finish() { benchmark::DoNotOptimize(gfx::ReadPixels(target.Sub({0, 0, 1, 1}))); }

  clientcore::Prefs prefs;
  tasks::Crew crew;
  clock::SystemMonotonic clock;
  std::unique_ptr<launcherkit::Kit> kit;
  std::unique_ptr<launcherkit::Backdrop> backdrop;
  std::unique_ptr<home::Home> model;
  std::unique_ptr<home::View> view;
  gfx::Image target = gfx::Image::New(1024, 600);
};

Screen& screen() {
  static Screen s;
  return s;
}

// The frame's time beyond the background's, both measured in each iteration.
void HomeFrameOverBackground(benchmark::State& state) {
  Screen& s = screen();
  uint64_t frame = 0;
  for (auto _ : state) {
    ++frame;
    const double whole = bench::OutsideDriver([&] { s.Frame(frame); });
    const double background = bench::OutsideDriver([&] { s.Background(frame); });
    state.SetIterationTime(std::max(1e-9, whole - background));
    if (frame % 3 == 0) s.Finish();
  }
}

void OneMillisecond(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.001);
}

BENCHMARK(HomeFrameOverBackground)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneMillisecond)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);

const bench::Target kTargets[] = {
    {.name =
         "a steady home frame (seven rail servers, play panel, glass, embers) beyond the cached background, "
         "driver apart, within 1 ms",
     .measured = "HomeFrameOverBackground/min_time:0.300/manual_time",
     .baseline = "OneMillisecond/min_time:0.100/manual_time",
     .goal = 1},
};

}  // namespace

int main(int argc, char** argv) {
  return bench::InHiddenWindow([&] {
    Screen& s = screen();
    // Builds what is kept: two seconds hold a whole wave of the flag.
    for (uint64_t f = 0; f < 120; ++f) s.Frame(f);
    s.Finish();
    bool allocationFree = bench::CounterCounts();
    if (allocationFree) {
      const long before = bench::Allocations();
      for (uint64_t f = 120; f < 180; ++f) s.Frame(f);
      allocationFree =
          bench::NoAllocations("a steady home frame", bench::Allocations() - before, "60 frames");
    }
    const int verdict = bench::RunBenchmarks(argc, argv, kTargets);
    return verdict != 0 || !allocationFree ? 1 : 0;
  });
}
