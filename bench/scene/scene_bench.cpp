// Building and drawing the world of one frame: the sample world's town map, 60 actors in their
// looks and 2,000 particles of the sample's particle systems, for the classic 17 x 13 view and
// for a 120 x 68 one (the map repeated 2 x 2 so that the large view is full). A timed frame builds
// the scene and queues its sprites onto the screen image; the game's tick before it (emitters and
// walks) is not timed. The GPU's own time is left out: its driver's calls are timed apart, and the
// program waits for it outside the timed part.
//
// Besides the speed targets the program checks that a warm frame allocates nothing (it counts
// every allocation) and that sprite drawing makes one draw call per run of sheet and blend.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/support/allocations.h"
#include "bench/support/driver_time.h"
#include "bench/support/hidden_window.h"
#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "bench/support/tiled_map.h"
#include "foundation/clock/random.h"
#include "foundation/files/disk_tree.h"
#include "game/render/images.h"
#include "game/scene/build.h"
#include "model/content/shared.h"
#include "model/particles/emitter.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/window.h"
#include "support/sample_world.h"

namespace {

using namespace tarvik;

constexpr int kActors = 60;
constexpr int kEmitters = 20;
constexpr int kParticlesEach = 100;  // 2,000 in all
constexpr int64_t kMapNumber = 1;

using bench::Must;

// The sample world, written once into a temporary folder removed at exit.
struct Sample {
  bench::ScratchFolder dir{"scene"};
  files::Path base;
  content::Shared shared;
  grid::Grid map;  // the town map repeated 2 x 2

  Sample() {
    auto world = testsupport::WriteSampleWorld(dir.Root());
    Must(world);
    base = world->Base;
    auto loaded = content::LoadShared(base);
    Must(loaded);
    shared = std::move(loaded->Content);
    map = bench::Tiled(shared.Maps.at(kMapNumber), 2);
  }
};

Sample& sample() {
  static Sample made;
  return made;
}

// One screen's world: what the play screen keeps from frame to frame.
class World {
 public:
  World(int64_t cols, int64_t rows, gfx::Image screen)
      : tree_(sample().base), images_(tree_), screen_(std::move(screen)) {
    Sample& s = sample();
    const content::Anim& anim = s.shared.Animations;
    const int64_t cx = s.map.Width() / 2, cy = s.map.Height() / 2;
    for (int i = 0; i < kActors; ++i) {
      const auto pick = [&](size_t n) { return n > 1 ? int64_t(1 + i % (n - 1)) : 0; };
      names_.push_back(fmt::format("Walker {}", i));
      actors_.push_back({.X = cx - cols / 2 + 1 + (i * 7) % std::max<int64_t>(cols - 2, 1),
                         .Y = cy - rows / 2 + 1 + (i * 5) % std::max<int64_t>(rows - 2, 1),
                         .Heading = 1 + i % 4,
                         .Walk = i % 3 == 0 ? 0 : 1 + i % 6,
                         .Body = pick(anim.Bodies.size()),
                         .Head = pick(anim.Heads.size()),
                         .Helmet = pick(anim.Helmets.size()),
                         .Weapon = pick(anim.Weapons.size()),
                         .Shield = pick(anim.Shields.size()),
                         .Guild = i % 2 == 0 ? "Ferrow" : "",
                         .NameColor = {255, 255, 255, 255}});
    }
    for (int i = 0; i < kActors; ++i) actors_[size_t(i)].Name = names_[size_t(i)];
    std::vector<const particles::ParticleSystem*> systems;
    // Systems without graphics show nothing and would only thin the count.
    for (const auto& [n, sys] : s.shared.Particles) {
      if (!sys.Graphics.empty()) systems.push_back(&sys);
    }
    for (int i = 0; i < kEmitters && !systems.empty(); ++i) {
      particles::ParticleSystem sys = *systems[size_t(i) % systems.size()];
      sys.Particles = kParticlesEach;
      emitters_.emplace_back(sys, -1, dice_);
    }
    buffers_.resize(emitters_.size());
    for (size_t i = 0; i < emitters_.size(); ++i) {
      buffers_[i].reserve(kParticlesEach);
      auras_.push_back({cx - cols / 3 + int64_t(i * 3) % std::max<int64_t>(cols / 2, 1),
                        cy - 2 + int64_t(i % 5),
                        {&emitters_[i].System(), {}}});
    }
    view_ = {.Shared = &s.shared,
             .Grid = &s.map,
             .X = cx,
             .Y = cy,
             .Actors = actors_,
             .Auras = auras_,
             .Cols = cols,
             .Rows = rows};
    // Warm: emitters full, lists grown, sheets loaded.
    for (int t = 0; t < 200; ++t) {
      Advance();
      Frame();
    }
    Finish();
  }

  // One frame's scene and sprite batches; the game's tick comes first, untimed.
  void Frame() {
    Build();
    Draw();
  }

  // The game's own tick: the emitters step and the walkers walk.
  void Advance() {
    ++tick_;
    for (size_t i = 0; i < emitters_.size(); ++i) {
      emitters_[i].Step();
      emitters_[i].Particles(buffers_[i]);
      auras_[i].Of.Particles = buffers_[i];
    }
    for (scene::Actor& a : actors_) {
      if (a.Walk > 0) a.Walk = 1 + (a.Walk + 1) % 12;
    }
    view_.Tick = tick_;
    view_.OffX = tick_ % 32;
  }

  void Build() { scene::Build(view_, scene_); }

  // Queues the built sprites onto the screen image.
  void Draw() { images_.Sprites(render::Canvas(screen_), scene_.Sprites(), 0, 0); }

  // Waits for the GPU to finish what the frame queued.
  void Finish() { benchmark::DoNotOptimize(gfx::ReadPixels(screen_.Sub({0, 0, 1, 1}))); }

  size_t Particles() const {
    size_t n = 0;
    for (const auto& b : buffers_) n += b.size();
    return n;
  }
  const scene::Scene& Scene() const { return scene_; }
  render::Images& Images() { return images_; }

 private:
  files::DiskTree tree_;
  render::Images images_;
  gfx::Image screen_;
  clock::SeededRandom dice_{7};
  std::vector<std::string> names_;
  std::vector<scene::Actor> actors_;
  std::vector<particles::Emitter> emitters_;
  std::vector<std::vector<particles::Particle>> buffers_;
  std::vector<scene::GroundAura> auras_;
  scene::View view_;
  scene::Scene scene_;
  int64_t tick_ = 0;
};

World& small() {
  static World w(17, 13, gfx::Image::New(17 * 32, 13 * 32));
  return w;
}
World& large() {
  static World w(120, 68, gfx::Image::New(120 * 32, 68 * 32));
  return w;
}

constexpr int kQueuedFrames = 3;

enum class Driver { Apart, Counted };

// Times `part` of each frame; the rest of the frame runs untimed, and the GPU is waited for.
// With the driver apart, the time this thread spends inside the graphics driver's calls is left
// out: with a driver that draws on the CPU, as here, that is the GPU's work.
template <class Part, class Rest>
void timed(benchmark::State& state, World& world, Part part, Rest rest, Driver driver) {
  int frames = 0;
  for (auto _ : state) {
    world.Advance();
    rest(world, true);
    const bench::Spent spent = bench::TimeWork([&] { part(world); });
    state.SetIterationTime(driver == Driver::Apart ? spent.OutsideDriver() : spent.Seconds);
    rest(world, false);
    // Waiting for the GPU after every frame would leave each timed frame with caches the driver
    // has just emptied; a screen waits once a frame at most, and the driver keeps a few queued.
    if (++frames % kQueuedFrames == 0) world.Finish();
  }
}

void frame(World& w) { w.Frame(); }
void build(World& w) { w.Build(); }
void draw(World& w) { w.Draw(); }
void nothing(World&, bool) {}
void buildBefore(World& w, bool before) {
  if (before) w.Build();
}
void drawAfter(World& w, bool before) {
  if (!before) w.Draw();
}

void SmallFrame(benchmark::State& state) { timed(state, small(), frame, nothing, Driver::Apart); }
void LargeFrame(benchmark::State& state) { timed(state, large(), frame, nothing, Driver::Apart); }
void SmallFrameWithDriver(benchmark::State& state) { timed(state, small(), frame, nothing, Driver::Counted); }
void LargeFrameWithDriver(benchmark::State& state) { timed(state, large(), frame, nothing, Driver::Counted); }
void SmallBuild(benchmark::State& state) { timed(state, small(), build, drawAfter, Driver::Apart); }
void LargeBuild(benchmark::State& state) { timed(state, large(), build, drawAfter, Driver::Apart); }
void SmallDraw(benchmark::State& state) { timed(state, small(), draw, buildBefore, Driver::Apart); }
void LargeDraw(benchmark::State& state) { timed(state, large(), draw, buildBefore, Driver::Apart); }
void HalfAMillisecond(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.0005);
}
void FourMilliseconds(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.004);
}

BENCHMARK(SmallFrame)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK(LargeFrame)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallFrameWithDriver)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK(LargeFrameWithDriver)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallBuild)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK(LargeBuild)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallDraw)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK(LargeDraw)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK(HalfAMillisecond)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK(FourMilliseconds)->UseManualTime()->MinTime(0.1)->Unit(benchmark::kMicrosecond);

const bench::Target kTargets[] = {
    {.name = "a 17x13 frame: 60 actors, 2,000 particles, scene built and sprites queued",
     .measured = "SmallFrame/min_time:0.100/manual_time",
     .baseline = "HalfAMillisecond/min_time:0.100/manual_time",
     .goal = 1},
    {.name = "a 120x68 frame: 60 actors, 2,000 particles, scene built and sprites queued",
     .measured = "LargeFrame/min_time:0.100/manual_time",
     .baseline = "FourMilliseconds/min_time:0.100/manual_time",
     .goal = 1},
};

bool allocatesNothing(const char* name, World& world) {
  long made = 0;
  for (int i = 0; i < 100; ++i) {
    world.Advance();
    const long before = bench::Allocations();
    world.Frame();
    made += bench::Allocations() - before;
    world.Finish();
  }
  return bench::NoAllocations(name, made, "100 warm frames");
}

// Runs of consecutive drawn sprites that share a sheet and a blend: what one frame may cost in
// draw calls at most.
bool oneDrawPerRun(const char* name, World& world) {
  world.Finish();
  world.Advance();
  const gfx::DrawStats before = gfx::Stats();
  const double t0 = bench::NowSeconds();
  world.Build();
  const double t1 = bench::NowSeconds();
  world.Draw();
  const double t2 = bench::NowSeconds();
  const double driver = gfx::Stats().DriverSeconds - before.DriverSeconds;
  world.Finish();
  const uint64_t draws = gfx::Stats().Batches - before.Batches;
  std::printf("%s, one frame: build %.0f us, draw %.0f us of which %.0f us in the driver\n", name,
              (t1 - t0) * 1e6, (t2 - t1) * 1e6, driver * 1e6);
  uint64_t runs = 0;
  int64_t sheet = -1;
  bool additive = false;
  for (const scene::Sprite& s : world.Scene().Sprites()) {
    if (s.IsLabel() || !world.Images().Sheet(s.Sheet)) continue;
    if (s.Sheet != sheet || s.Additive != additive) ++runs;
    sheet = s.Sheet;
    additive = s.Additive;
  }
  const bool holds = draws == runs && runs > 0;
  std::printf("target %s: %llu draw calls for %llu runs of sheet and blend (%zu sprites), goal equal: %s\n",
              name, static_cast<unsigned long long>(draws), static_cast<unsigned long long>(runs),
              world.Scene().Sprites().size(), holds ? "holds" : "short");
  return holds;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::InHiddenWindow([&] {
    std::printf(
        "sample town map %lldx%lld (repeated 2x2); %zu particles shown in the small view, %zu in the large\n",
        static_cast<long long>(sample().map.Width()), static_cast<long long>(sample().map.Height()),
        small().Particles(), large().Particles());
    bool ok = bench::CounterCounts();
    ok &= allocatesNothing("a warm 17x13 frame allocates nothing", small());
    ok &= allocatesNothing("a warm 120x68 frame allocates nothing", large());
    ok &= oneDrawPerRun("one draw call per run, 17x13", small());
    ok &= oneDrawPerRun("one draw call per run, 120x68", large());
    const int timed = bench::RunBenchmarks(argc, argv, kTargets);
    return ok && timed == 0 ? 0 : 1;
  });
}
