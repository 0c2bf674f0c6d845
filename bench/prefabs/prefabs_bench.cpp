// The placing overlay of a 12 x 12 stamp whose fit answer has 40 clashes, half of them beside the
// footprint (the marks by tone and the banner with its texts and buttons), beside the frame it
// is drawn over without a placer: the sample world's 17 x 13 view with 30 actors built and its
// sprites queued onto an 800 x 600 screen. The driver's time (the GPU's work with a driver that
// draws on the CPU) is left out of both.
#include <benchmark/benchmark.h>

#include <chrono>

#include <fmt/format.h>

#include "bench/support/driver_time.h"
#include "bench/support/hidden_window.h"
#include "bench/support/scene_frame.h"
#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "model/content/shared.h"
#include "platform/font/builtin.h"
#include "platform/gfx/draw.h"
#include "support/sample_world.h"
#include "ui/studio/overlay.h"

namespace {

using namespace tarvik;
using bench::Must;

constexpr int64_t kMapNumber = 1;
constexpr int kCols = 17, kRows = 13;

struct Sample {
  bench::ScratchFolder dir{"prefabs"};
  files::Path base;
  content::Shared shared;
  font::Typefaces faces;

  Sample() {
    auto world = testsupport::WriteSampleWorld(dir.Root());
    Must(world);
    base = world->Base;
    auto loaded = content::LoadShared(base);
    Must(loaded);
    shared = std::move(loaded->Content);
    auto f = font::LoadBuiltin();
    Must(f);
    faces = std::move(*f);
  }
};

Sample& sample() {
  static Sample made;
  return made;
}

// The classic view's frame: the scene around the map's middle with 30 actors, its sprites queued
// at the game area's place.
bench::SceneFrame makeWorldFrame() {
  Sample& s = sample();
  const grid::Grid& map = s.shared.Maps.at(kMapNumber);
  const content::Anim& anim = s.shared.Animations;
  std::vector<std::string> names;
  std::vector<scene::Actor> actors;
  for (int i = 0; i < 30; ++i) {
    const auto pick = [&](size_t n) { return n > 1 ? int64_t(1 + i % (n - 1)) : 0; };
    names.push_back(fmt::format("Vecino {}", i));
    actors.push_back({.X = map.Width() / 2 - kCols / 2 + 1 + (i * 7) % (kCols - 2),
                      .Y = map.Height() / 2 - kRows / 2 + 1 + (i * 5) % (kRows - 2),
                      .Heading = 1 + i % 4,
                      .Body = pick(anim.Bodies.size()),
                      .Head = pick(anim.Heads.size()),
                      .NameColor = {255, 255, 255, 255}});
  }
  for (size_t i = 0; i < actors.size(); ++i) actors[i].Name = names[i];
  return bench::SceneFrame(s.base, 800, 600, 4, 136, std::move(names), std::move(actors),
                           {.Shared = &s.shared,
                            .Grid = &map,
                            .X = map.Width() / 2,
                            .Y = map.Height() / 2,
                            .Cols = kCols,
                            .Rows = kRows});
}

bench::SceneFrame& worldFrame() {
  static bench::SceneFrame f = makeWorldFrame();
  return f;
}

// A 12 x 12 house pointed at the view's middle, its answer with 40 clashes: 20 on the footprint
// (every other one forceable) and 20 on the ring around it.
studiomode::Placing stampWithClashes() {
  studiomode::Placing p;
  p.Prefab = {.ID = "casona", .Kind = "estampa", .Name = "Casona de piedra con patio"};
  std::vector<std::string> rows(12, std::string(12, 'x'));
  rows[11][5] = rows[11][6] = '.';
  p.Prefab.Variants.push_back({.Size = {12, 12}, .Footprint = rows, .Door = std::array<int64_t, 2>{5, 10}});
  p.Map = kMapNumber;
  const scene::View& v = worldFrame().View();
  p.At = {v.X - 6, v.Y - 5};
  studiomode::Probe probe{.At = p.At, .Variant = 0, .Map = p.Map};
  for (int i = 0; i < 20; ++i)
    probe.Clashes.push_back(
        {.X = p.At.X + i % 12, .Y = p.At.Y + i / 12 * 7, .What = "un árbol", .Force = i % 2 == 0});
  for (int i = 0; i < 20; ++i)
    probe.Clashes.push_back({.X = p.At.X - 1, .Y = p.At.Y - 1 + i % 14, .What = "alrededor, agua"});
  p.Answer = std::move(probe);
  return p;
}

// Times `work` with the driver's time left out; the GPU is waited for before each one, untimed.
template <class Work>
void timed(benchmark::State& state, Work work) {
  bench::SceneFrame& f = worldFrame();
  bench::TimeEachOutsideDriver(state, [&] { f.Finish(); }, work);
}

void FrameWithoutPlacer(benchmark::State& state) {
  bench::SceneFrame& f = worldFrame();
  timed(state, [&] { f.Frame(); });
}

void StampOverlay12x12With40Clashes(benchmark::State& state) {
  bench::SceneFrame& f = worldFrame();
  studiomode::Placing placing = stampWithClashes();
  const scene::View& v = f.View();
  const int64_t left = v.X - kCols / 2, top = v.Y - kRows / 2;
  const play::WorldView view{.Screen = {4, 136, 4 + kCols * 32, 136 + kRows * 32},
                             .OriginX = double(left * 32),
                             .OriginY = double(top * 32)};
  const render::Canvas canvas(f.Screen());
  timed(state, [&] { studiomode::DrawPlacer(canvas, sample().faces.Text, view, {300, 400}, placing); });
  state.counters["marks"] = double(studiomode::PlaceMarks(placing).size());
}

BENCHMARK(FrameWithoutPlacer)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StampOverlay12x12With40Clashes)->UseManualTime()->Unit(benchmark::kMillisecond);

const bench::Target kTargets[] = {
    {.name = "the placing overlay of a 12x12 stamp with 40 clashes, under 0.3 ms",
     .measured = "StampOverlay12x12With40Clashes/manual_time",
     .baseline = "FrameWithoutPlacer/manual_time",
     .goal = 0,
     .within = 0.0003},
};

}  // namespace

int main(int argc, char** argv) {
  return bench::InHiddenWindow([&] { return bench::RunBenchmarks(argc, argv, kTargets); });
}
