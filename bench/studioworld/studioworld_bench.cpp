// The studio's world view at its widest zoom over a map of 1000 x 1000 tiles (the sample town
// laid 10 x 10), beside the classic view of the same map: one tick and one frame of the real play
// screen with studio mode on, its panel included in both, the driver's time (the GPU's work with
// a driver that draws on the CPU) apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/support/driver_time.h"
#include "bench/support/hidden_window.h"
#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "bench/support/tiled_map.h"
#include "foundation/clock/clock.h"
#include "foundation/files/stream.h"
#include "foundation/json/json.h"
#include "platform/gfx/draw.h"
#include "platform/net/pipe.h"
#include "support/sample_game.h"
#include "ui/play/play_screen.h"
#include "ui/studio/mode.h"

namespace {

using namespace tarvik;
using bench::Must;

constexpr int64_t kRepeat = 10;

// A session whose editor agrees to everything.
std::shared_ptr<studiomode::StudioSession> agreeing() {
  auto session = std::make_shared<studiomode::StudioSession>();
  session->Call = [](const tasks::StopToken&, std::string_view) -> Result<std::string> {
    return std::string(R"({"ok":true,"draft":true})");
  };
  return session;
}

// The play screen over the sample world with its map 1 made 1000 x 1000, the player in its middle
// and studio mode on.
class Played {
 public:
  Played() {
    auto opened = testsupport::OpenSampleGame(dir_.Root(), log_);
    Must(opened);
    game_ = std::move(*opened);
    app::App& app = *game_.App;
    grid::Grid& map = app.Assets().Shared.Maps.at(1);
    map = bench::Tiled(map, kRepeat);
    auto [client, end] = net::Pipe();
    server_ = transport::NewConn(std::move(end));
    protocol::Schema schema;
    schema.Inventory = 20;
    schema.Spells = 10;
    Must(server_->Send({protocol::EnterWorld{.ID = 1}, protocol::ChangeMap{.Map = 1, .Name = "Ferrow"},
                        protocol::Spawn{.ID = 1,
                                        .Name = "Ana",
                                        .X = uint16_t(map.Width() / 2),
                                        .Y = uint16_t(map.Height() / 2),
                                        .Heading = 3,
                                        .Look = {.Body = 1, .Head = 1}},
                        protocol::Stats{.Gold = 1234, .Level = 3}}));
    auto game = std::make_unique<clientcore::Game>(
        clientcore::GameContent::Of(std::make_shared<const content::Shared>(app.Assets().Shared), nullptr));
    game->Use(schema);
    auto link = clientcore::Link::Resume(std::move(client), *game);
    Must(link);
    auto mode = std::make_unique<studiomode::StudioPlayMode>(
        studiomode::Setup{.Opener = [session = agreeing()](clientcore::Link&, const tasks::StopToken&)
                              -> Result<std::shared_ptr<studiomode::StudioSession>> { return session; }});
    studio_ = mode.get();
    play::PlayModes modes;
    modes.push_back(std::move(mode));
    auto screen =
        std::make_unique<play::PlayScreen>(app, std::move(*link), std::move(game), std::move(modes));
    screen_ = screen.get();
    app.Show(std::move(screen));
    until([&] { return screen_->Game().Ready(); });
    studio_->Session().Toggle();
    until([&] { return studio_->Session().On() && !studio_->Session().Opening(); });
    for (int i = 0; i < 30; ++i) Must(game_.App->Update({}));
    sized();
  }

  // The world view on at its widest zoom, or off.
  void World(bool on) {
    studio_->World().Switch(studio_->Session(), on);
    Must(game_.App->Update({}));
    sized();
    if (on) studio_->World().ZoomBy(*screen_, -1000);
    sized();
    for (int i = 0; i < 10; ++i) Once();
    Finish();
  }

  void Once() {
    Must(game_.App->Update({}));
    game_.App->Draw(image_);
  }
  void Finish() { benchmark::DoNotOptimize(gfx::ReadPixels(image_.Sub({0, 0, 1, 1}))); }

  std::string Describe() const {
    const grid::Grid* map = screen_->Game().Grid();
    std::string out = fmt::format("{}x{} window, {}x{} screen, map {}x{}", image_.Width(), image_.Height(),
                                  game_.App->Outer().Width, game_.App->Outer().Height, map ? map->Width() : 0,
                                  map ? map->Height() : 0);
    if (studio_->World().Shown(*screen_)) {
      const studiomode::Wide wide = studio_->World().Geometry(*screen_);
      out += fmt::format(", zoom {}, {}x{} tiles drawn", wide.Zoom, wide.Cols, wide.Rows);
    }
    return out;
  }

 private:
  void until(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      Must(game_.App->Update({}));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!done()) {
      std::fprintf(stderr, "the play screen never got there\n");
      std::exit(2);
    }
  }
  // The logical screen for a window of 1680 x 1000, as the framing of this frame makes it.
  void sized() {
    const gfx::Size size = game_.App->Layout(1680, 1000);
    if (!image_ || image_.Width() != size.Width || image_.Height() != size.Height)
      image_ = gfx::Image::New(size.Width, size.Height);
  }

  bench::ScratchFolder dir_{"studioworld"};
  clock::SystemWall wall_;
  files::StringWriter console_;
  log::Logger log_{wall_, &console_};
  testsupport::SampleGame game_;
  std::unique_ptr<transport::Conn> server_;
  studiomode::StudioPlayMode* studio_ = nullptr;
  play::PlayScreen* screen_ = nullptr;  // the application's current screen
  gfx::Image image_;
};

Played& played() {
  static Played p;
  return p;
}

void timed(benchmark::State& state, Played& p) {
  bench::TimeEachOutsideDriver(state, [&] { p.Finish(); }, [&] { p.Once(); });
}

void WorldViewWidest(benchmark::State& state) {
  Played& p = played();
  p.World(true);
  timed(state, p);
}

void ClassicView(benchmark::State& state) {
  Played& p = played();
  p.World(false);
  timed(state, p);
}

BENCHMARK(WorldViewWidest)->UseManualTime()->MinTime(0.5)->Unit(benchmark::kMicrosecond);
BENCHMARK(ClassicView)->UseManualTime()->MinTime(0.5)->Unit(benchmark::kMicrosecond);

const bench::Target kTargets[] = {
    {.name = "the studio's world view at its widest zoom over a 1000x1000 map: one tick and frame",
     .measured = "WorldViewWidest/min_time:0.500/manual_time",
     .baseline = "ClassicView/min_time:0.500/manual_time",
     .goal = 0,
     .within = 0.004},
};

}  // namespace

int main(int argc, char** argv) {
  return bench::InHiddenWindow([&] {
    played().World(true);
    std::printf("world view: %s\n", played().Describe().c_str());
    played().World(false);
    std::printf("classic view: %s\n", played().Describe().c_str());
    return bench::RunBenchmarks(argc, argv, kTargets);
  });
}
