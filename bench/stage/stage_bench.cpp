// The frame's scene of a busy game must not allocate once warm: 60 named characters, each with a
// particle aura, 40 items on the ground, ground particles and the weather, turned into the view
// and built into sprites every frame while the game ticks, whether the whole scene is made at
// once or its actors one by one. The program counts every allocation of the scene's making and
// building (the ticks between frames apart) and fails a target on any; the making and building
// is also timed, for the figures.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/allocations.h"
#include "bench/support/target.h"
#include "game/clientcore/game.h"
#include "game/scene/build.h"
#include "game/stage/stage.h"

namespace {

using namespace tarvik;

constexpr uint32_t kPlayer = 7;
constexpr int kActors = 60;
constexpr int kCountedFrames = 1000;

std::shared_ptr<const content::Shared> busyContent() {
  auto shared = std::make_shared<content::Shared>();
  auto shape = std::make_shared<grid::Shape>(grid::DefaultShape());
  grid::Grid map = grid::Grid::Sized(100, 100);
  map.SetShape(shape);
  for (int64_t y = 1; y <= 100; ++y) {
    for (int64_t x = 1; x <= 100; ++x) map.Set(x, y, grid::Tile{.Layers = {1, uint32_t(x % 7 == 0 ? 2 : 0)}});
  }
  shared->WorldShape = shape;
  shared->Maps[1] = std::move(map);
  content::Anim& anim = shared->Animations;
  anim.Graphics[1] = {.Sheet = 1, .W = 32, .H = 32};
  anim.Graphics[2] = {.Sheet = 2, .W = 32, .H = 64};
  anim.Graphics[3] = {.Sheet = 3, .W = 32, .H = 48};
  anim.Graphics[4] = {.Sheet = 4, .W = 16, .H = 16};
  anim.Bodies = {{}, {.Walk = {3, 3, 3, 3}, .HeadX = 8, .HeadY = -12}};
  anim.Heads = {{}, {4, 4, 4, 4}};
  particles::ParticleSystem aura;
  aura.Particles = 30;
  aura.Graphics = {4};
  aura.Life = {5, 30};
  aura.X1 = aura.Y1 = -16;
  aura.X2 = aura.Y2 = 16;
  aura.VY1 = -6;
  aura.Friction = 4;
  aura.LifeCounter = -1;
  shared->Particles[1] = aura;
  return shared;
}

// A game in mid-play: everyone in view walks east and west, each with its aura.
struct Busy {
  std::shared_ptr<const content::Shared> shared = busyContent();
  clientcore::Game game{clientcore::GameContent::Of(shared, nullptr)};

  Busy() {
    game.Apply(protocol::EnterWorld{.ID = kPlayer});
    game.Apply(protocol::ChangeMap{.Map = 1, .Name = "plaza"});
    for (int i = 0; i < kActors; ++i) {
      const uint32_t id = i == 0 ? kPlayer : uint32_t(100 + i);
      game.Apply(protocol::Spawn{.ID = id,
                                 .Name = "Vecino " + std::to_string(i),
                                 .X = uint16_t(42 + i % 17),
                                 .Y = uint16_t(44 + i / 17 * 3),
                                 .Heading = 3,
                                 .Look = {.Body = 1, .Head = 1},
                                 .Guild = "Gremio"});
      game.Apply(protocol::CharacterParticle{.ID = id, .Particle = 1});
    }
    protocol::Ground ground;
    for (int i = 0; i < 40; ++i)
      ground.Items.push_back({.X = uint16_t(42 + i % 17), .Y = uint16_t(45 + i / 17), .Graphic = 4});
    game.Apply(ground);
    game.Apply(protocol::GroundParticle{.X = 50, .Y = 50, .Particle = 1});
    game.Apply(protocol::Rain{.On = true, .Particle = 1});
  }
  // One tick of the game: the characters step back and forth, the particles move.
  void tick(int t) {
    if (t % 20 == 0) {
      for (const uint32_t id : game.Actors.Order()) {
        if (clientcore::Actor* a = game.Actors.Find(id); a && !a->Mover.Moving()) {
          a->Mover.Walk(t % 40 == 0 ? world::Heading::East : world::Heading::West);
        }
      }
    }
    game.Tick();
  }
};

void SceneOfABusyFrame(benchmark::State& state) {
  Busy busy;
  stage::Stage stage;
  scene::Scene sprites;
  int t = 0;
  for (auto _ : state) {
    busy.tick(t);
    scene::Build(stage.Scene(busy.game, *busy.shared, {.Tick = t, .Lead = 0.5}), sprites);
    benchmark::DoNotOptimize(sprites.Sprites().data());
    ++t;
  }
}

BENCHMARK(SceneOfABusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Busy busy;
  stage::Stage stage;
  scene::Scene sprites;
  // Warm: the lists grow to the frame's size.
  for (int t = 0; t < 100; ++t) {
    busy.tick(t);
    scene::Build(stage.Scene(busy.game, *busy.shared, {.Tick = t, .Lead = 0.5}), sprites);
  }
  long made = 0;
  for (int t = 100; t < 100 + kCountedFrames; ++t) {
    busy.tick(t);
    const long before = bench::Allocations();
    scene::Build(stage.Scene(busy.game, *busy.shared, {.Tick = t, .Lead = 0.5}), sprites);
    made += bench::Allocations() - before;
  }
  // A view that makes its actors one by one, as a spectator's view of a recorded world does.
  std::vector<scene::Actor> actors;
  actors.reserve(kActors);
  long oneByOne = 0;
  for (int t = 100 + kCountedFrames; t < 100 + 2 * kCountedFrames; ++t) {
    busy.tick(t);
    const long before = bench::Allocations();
    actors.clear();
    for (const uint32_t id : busy.game.Actors.Order()) {
      actors.push_back(stage.SceneActor(busy.game, *busy.game.Actors.Find(id), *busy.shared, {.Tick = t}));
    }
    scene::View view = stage.SceneAt(busy.game, *busy.shared, {.Tick = t});
    view.Actors = actors;
    scene::Build(view, sprites);
    if (t > 100 + kCountedFrames) oneByOne += bench::Allocations() - before;
  }
  bool quiet = bench::CounterCounts();
  quiet &= bench::NoAllocations("a busy frame's scene allocates nothing", made,
                                "1000 frames of 60 characters with auras, 40 items and the weather");
  quiet &= bench::NoAllocations("actors made one by one allocate nothing", oneByOne,
                                "999 frames of 60 characters with auras");
  const int timed = bench::RunBenchmarks(argc, argv, {});
  return quiet && timed == 0 ? 0 : 1;
}
