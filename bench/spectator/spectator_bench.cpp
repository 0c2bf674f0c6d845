// The spectator's map at its farthest zoom step and the free camera's chart, on the sample
// world's town map repeated 4 x 4 (so that a 103 x 69 view is full):
//
// - a spectator frame at zoom step 4: the 103 x 69 scene with 200 named actors built, its
//   sprites queued into the full-size map image, that image queued scaled onto a 1680 x 1000
//   screen, the zones of five training grounds with their labels, the names, the chart with 200
//   dots, and a spectator state record (100 console lines, 50 deeds, 30 items) filled and encoded
//   as JSON; the driver's time (the GPU's work with a driver that draws on the CPU) apart. Beside
//   it the 120 x 68 frame of the scene benchmark (60 actors, no particles here): built and queued.
// - one 50 x 50-tile sector drawn into a map's chart picture, beside the same tiles' sprites
//   taken and drawn at full size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include <fmt/format.h>

#include "bench/support/driver_time.h"
#include "bench/support/hidden_window.h"
#include "bench/support/scene_frame.h"
#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "bench/support/tiled_map.h"
#include "foundation/files/disk_tree.h"
#include "foundation/json/json.h"
#include "game/render/images.h"
#include "game/render/pens.h"
#include "game/scene/build.h"
#include "model/content/shared.h"
#include "platform/font/builtin.h"
#include "platform/gfx/draw.h"
#include "scripting/exchange/states.h"
#include "support/sample_world.h"
#include "ui/spectator/chart.h"
#include "ui/spectator/layout.h"
#include "ui/spectator/overlay.h"
#include "ui/spectator/spectator.h"
#include "ui/widgets/text.h"
#include "ui/worldview/names.h"

namespace {

using namespace tarvik;
using bench::Must;

constexpr int64_t kMapNumber = 1;
constexpr int kRepeat = 4;

struct Sample {
  bench::ScratchFolder dir{"spectator"};
  files::Path base;
  content::Shared shared;
  grid::Grid map;  // the town map repeated 4 x 4
  font::Typefaces faces;

  Sample() {
    auto world = testsupport::WriteSampleWorld(dir.Root());
    Must(world);
    base = world->Base;
    auto loaded = content::LoadShared(base);
    Must(loaded);
    shared = std::move(loaded->Content);
    map = bench::Tiled(shared.Maps.at(kMapNumber), kRepeat);
    auto f = font::LoadBuiltin();
    Must(f);
    faces = std::move(*f);
  }
};

Sample& sample() {
  static Sample made;
  return made;
}

// Actors spread over a view of cols x rows around the map's middle.
std::vector<scene::Actor> actorsIn(int64_t cols, int64_t rows, int count, std::vector<std::string>& names) {
  Sample& s = sample();
  const content::Anim& anim = s.shared.Animations;
  const int64_t cx = s.map.Width() / 2, cy = s.map.Height() / 2;
  names.clear();
  for (int i = 0; i < count; ++i) names.push_back(fmt::format("Bot {}", i));
  std::vector<scene::Actor> out;
  for (int i = 0; i < count; ++i) {
    const auto pick = [&](size_t n) { return n > 1 ? int64_t(1 + i % (n - 1)) : 0; };
    out.push_back({.X = cx - cols / 2 + 1 + (i * 7) % std::max<int64_t>(cols - 2, 1),
                   .Y = cy - rows / 2 + 1 + (i * 5) % std::max<int64_t>(rows - 2, 1),
                   .Heading = 1 + i % 4,
                   .Walk = i % 3 == 0 ? 0 : 1 + i % 6,
                   .Body = pick(anim.Bodies.size()),
                   .Head = pick(anim.Heads.size()),
                   .Weapon = pick(anim.Weapons.size()),
                   .NameColor = {255, 255, 255, 255}});
    out.back().Name = names.back();
  }
  return out;
}

// The spectator's frame as the spectator screen draws it, parts kept between frames.
class SpectatorFrame {
 public:
  SpectatorFrame() : tree_(sample().base), images_(tree_), screen_(gfx::Image::New(1680, 1000)) {
    Sample& s = sample();
    layout_ = spectator::LayoutWatch(1680, 1000);
    tiles_ = spectator::ViewTiles(layout_.View, spectator::ZoomScale(4));
    wide_ = gfx::Image::New(int(tiles_.Cols * 32), int(tiles_.Rows * 32));
    actors_ = actorsIn(tiles_.Cols, tiles_.Rows, 200, names_);
    view_ = {.Shared = &s.shared,
             .Grid = &s.map,
             .X = s.map.Width() / 2,
             .Y = s.map.Height() / 2,
             .Actors = actors_,
             .Cols = tiles_.Cols,
             .Rows = tiles_.Rows};
    for (int i = 0; i < 5; ++i) {
      grounds_.push_back({.Place = i + 1,
                          .Name = fmt::format("Claro {}", i),
                          .Map = kMapNumber,
                          .Area = {view_.X - 40 + i * 15, view_.Y - 20 + i * 6, 12 + i * 4, 10 + i * 3}});
      board_.push_back({.Place = i + 1, .Hunters = i, .Coming = i % 2, .Berths = 3});
    }
    for (int i = 0; i < 100; ++i)
      lines_.push_back({fmt::format("Bot {} dice algo en la línea {}", i % 7, i), 0xebebeb});
    for (int i = 0; i < 50; ++i)
      deeds_.push_back({"12:00:00", fmt::format("mató a un lobo {}", i), 1 + i % 3});
    for (int i = 0; i < 30; ++i) items_.push_back({fmt::format("Objeto {}", i), 1 + i, i < 4});
    const spectator::ChartSource source{.Shared = &s.shared, .Images = &images_};
    while (charts_.Of(kMapNumber, s.map, source).Done <
           spectator::SectorCount(s.map.Width(), s.map.Height())) {
    }
    for (int i = 0; i < 30; ++i) Frame();
    Finish();
  }

  // Where one frame's time goes, stage by stage (wall time less the driver's), for the log.
  void Stages() {
    parts_.assign(8, 0);
    timing_ = true;
    Frame();
    Finish();
    timing_ = false;
    const char* names[] = {"scene", "sprites",       "scaled map", "zones",
                           "names", "chart picture", "state",      "chart dots"};
    std::printf("one spectator frame:");
    for (size_t i = 0; i < 8; ++i) std::printf(" %s %.2f ms", names[i], parts_[i] * 1e3);
    std::printf("\n");
  }

  void Frame() {
    Sample& s = sample();
    const double scale = spectator::ZoomScale(4);
    mark(-1);
    ++tick_;
    view_.Tick = tick_;
    scene::Build(view_, scene_);
    mark(0);
    gfx::Clear(wide_);
    images_.Sprites(render::Canvas(wide_), scene_.Sprites(), 0, 0);
    mark(1);
    const render::Canvas canvas(screen_);
    const render::Canvas clipped = canvas.Clip(layout_.View);
    const gfx::PointF origin = spectator::MapOrigin(layout_.View, scale, tiles_);
    render::DrawImage(clipped, wide_,
                      {.Geo = gfx::Matrix::Scaling(scale, scale).Translate(origin.X, origin.Y),
                       .Sampling = gfx::Filter::Linear});
    mark(2);
    // The zones, as the spectator draws them.
    const std::vector<spectator::Zone> zones =
        spectator::ZonesOn(grounds_, board_, kMapNumber, s.map.Width(), s.map.Height());
    spectator::DrawZones(clipped, rects_, s.faces.Text, zones,
                         {.View = &view_, .Scale = scale, .Origin = origin}, std::nullopt, true, 2);
    mark(3);
    names_layer_.Draw(
        clipped, images_, scene_, s.faces.Text,
        {.Filter = gfx::Filter::Linear, .Drop = 2, .Scale = scale, .X = origin.X, .Y = origin.Y});
    mark(4);
    // The chart with a dot per actor and the view's outline.
    const spectator::ChartPic& pic = charts_.Of(kMapNumber, s.map, {.Shared = &s.shared, .Images = &images_});
    mark(5);
    dots_.clear();
    for (const scene::Actor& a : actors_) dots_.push_back({double(a.X), double(a.Y), a.Body % 5 == 0});
    const spectator::MapTile selves[] = {{view_.X, view_.Y}};
    spectator::DrawChart(clipped, rects_, pic.Img,
                         {.Box = spectator::ChartBox(layout_.View, s.map.Width(), s.map.Height()),
                          .Width = s.map.Width(),
                          .Height = s.map.Height(),
                          .Large = s.map.Large(),
                          .Dots = dots_,
                          .Selves = selves,
                          .Followed = selves[0],
                          .X = double(view_.X),
                          .Y = double(view_.Y),
                          .HalfW = layout_.View.Width() / (32 * scale) / 2,
                          .HalfH = layout_.View.Height() / (32 * scale) / 2});
    mark(7);
    // The state record for the kit screen.
    exchange::WatchState state;
    state.View = spectator::BoxOf(layout_.View);
    state.Console = spectator::BoxOf(layout_.Console);
    state.Side = spectator::BoxOf(layout_.Side);
    state.Name = "Bot 3";
    state.Lines = lines_;
    state.Deeds = deeds_;
    state.Items = items_;
    state.Gauges = {{"health", 10, 20}, {"mana", 1, 2},   {"stamina", 3, 4},
                    {"hunger", 5, 6},   {"thirst", 7, 8}, {"exp", 9, 10}};
    state.Playback = exchange::WatchPlayback{.At = tick_, .Total = 3'600'000, .Speed = 8};
    state.Free = exchange::WatchFree{
        .On = true,
        .Map = kMapNumber,
        .Chart = spectator::BoxOf(spectator::ChartBox(layout_.View, s.map.Width(), s.map.Height()))};
    benchmark::DoNotOptimize(json::Encode(state));
    mark(6);
  }

  void Finish() { benchmark::DoNotOptimize(gfx::ReadPixels(screen_.Sub({0, 0, 1, 1}))); }
  size_t Sprites() const { return scene_.Sprites().size(); }

 private:
  void mark(int stage) {
    if (!timing_) return;
    const double now = bench::NowSeconds();
    const double driver = gfx::Stats().DriverSeconds;
    if (stage >= 0) parts_[size_t(stage)] += (now - last_) - (driver - lastDriver_);
    last_ = now;
    lastDriver_ = driver;
  }
  bool timing_ = false;
  std::vector<double> parts_;
  double last_ = 0, lastDriver_ = 0;

 public:
  spectator::Tiles View() const { return tiles_; }

 private:
  files::DiskTree tree_;
  render::Images images_;
  gfx::Image screen_, wide_;
  spectator::WatchLayout layout_;
  spectator::Tiles tiles_;
  std::vector<std::string> names_;
  std::vector<scene::Actor> actors_;
  scene::View view_;
  scene::Scene scene_;
  worldview::NameLayer names_layer_;
  spectator::MapCharts charts_;
  spectator::Rects rects_;
  std::vector<spectator::ChartDot> dots_;
  std::vector<botmind::Ground> grounds_;
  std::vector<botmind::Occupancy> board_;
  std::vector<exchange::WatchLine> lines_;
  std::vector<exchange::WatchDeed> deeds_;
  std::vector<exchange::WatchItem> items_;
  int64_t tick_ = 0;
};

SpectatorFrame& spectatorFrame() {
  static SpectatorFrame f;
  return f;
}

// The scene benchmark's large frame: 120 x 68 with 60 actors, built and queued.
bench::SceneFrame makeSceneFrame() {
  Sample& s = sample();
  std::vector<std::string> names;
  std::vector<scene::Actor> actors = actorsIn(120, 68, 60, names);
  return bench::SceneFrame(s.base, 120 * 32, 68 * 32, 0, 0, std::move(names), std::move(actors),
                           {.Shared = &s.shared,
                            .Grid = &s.map,
                            .X = s.map.Width() / 2,
                            .Y = s.map.Height() / 2,
                            .Cols = 120,
                            .Rows = 68});
}

bench::SceneFrame& sceneFrame() {
  static bench::SceneFrame f = makeSceneFrame();
  return f;
}

// Times `work` with the driver's time left out; the GPU is waited for before each one, untimed,
// so that no frame waits for the work an earlier one queued.
template <class Work, class Wait>
void timed(benchmark::State& state, Work work, Wait wait) {
  bench::TimeEachOutsideDriver(state, wait, work);
}

void SpectatorFrameAtZoom4(benchmark::State& state) {
  SpectatorFrame& f = spectatorFrame();
  timed(state, [&] { f.Frame(); }, [&] { f.Finish(); });
}
void SceneFrame120x68(benchmark::State& state) {
  bench::SceneFrame& f = sceneFrame();
  timed(state, [&] { f.Frame(); }, [&] { f.Finish(); });
}

// The sector of the second column and row: tiles 51 to 100 across and down.
int64_t secondSector() { return (sample().map.Width() + spectator::kSector - 1) / spectator::kSector + 1; }

// One sector of the big map's chart, drawn afresh each time.
void ChartSector(benchmark::State& state) {
  Sample& s = sample();
  files::DiskTree tree(s.base);
  render::Images images(tree);
  const int64_t w = s.map.Width(), h = s.map.Height(), pixel = spectator::ChartPixel(w, h);
  spectator::ChartPic pic{
      .Img = gfx::Image::New(int(w * pixel), int(h * pixel)), .Pixel = pixel, .Width = w, .Height = h};
  std::vector<scene::Sprite> scratch;
  const spectator::ChartSource source{.Shared = &s.shared, .Images = &images};
  const int64_t k = secondSector();
  for (int i = 0; i < 3; ++i) pic.Piece(k, s.map, source, scratch);  // warm: sheets loaded
  timed(
      state, [&] { pic.Piece(k, s.map, source, scratch); },
      [&] { benchmark::DoNotOptimize(gfx::ReadPixels(pic.Img.Sub({0, 0, 1, 1}))); });
}

// The same 50 x 50 tiles' sprites taken and drawn at full size.
void SectorAtFullSize(benchmark::State& state) {
  Sample& s = sample();
  files::DiskTree tree(s.base);
  render::Images images(tree);
  gfx::Image full = gfx::Image::New(50 * 32, 50 * 32);
  std::vector<scene::Sprite> sprites;
  const scene::TileRect tiles{51, 51, 101, 101};  // the tiles of secondSector()
  const auto once = [&] {
    scene::Part(s.shared, s.map, tiles, sprites);
    images.Sprites(render::Canvas(full), sprites, 0, 0);
  };
  for (int i = 0; i < 3; ++i) once();
  timed(state, once, [&] { benchmark::DoNotOptimize(gfx::ReadPixels(full.Sub({0, 0, 1, 1}))); });
}

BENCHMARK(SpectatorFrameAtZoom4)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);
BENCHMARK(SceneFrame120x68)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChartSector)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);
BENCHMARK(SectorAtFullSize)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);

const bench::Target kTargets[] = {
    {.name = "a spectator frame at zoom step 4 (103x69 tiles, 200 named actors, zones, chart, state encoded)",
     .measured = "SpectatorFrameAtZoom4/min_time:0.300/manual_time",
     .baseline = "SceneFrame120x68/min_time:0.300/manual_time",
     .goal = 0,
     .within = 0.004},
    {.name = "one 50x50-tile sector drawn into a map's chart",
     .measured = "ChartSector/min_time:0.300/manual_time",
     .baseline = "SectorAtFullSize/min_time:0.300/manual_time",
     .goal = 0,
     .within = 0.002},
};

}  // namespace

int main(int argc, char** argv) {
  return bench::InHiddenWindow([&] {
    const spectator::Tiles tiles = spectatorFrame().View();
    std::printf("spectator view %lldx%lld tiles on a %lldx%lld map, %zu sprites a frame\n",
                static_cast<long long>(tiles.Cols), static_cast<long long>(tiles.Rows),
                static_cast<long long>(sample().map.Width()), static_cast<long long>(sample().map.Height()),
                spectatorFrame().Sprites());
    spectatorFrame().Stages();
    return bench::RunBenchmarks(argc, argv, kTargets);
  });
}
