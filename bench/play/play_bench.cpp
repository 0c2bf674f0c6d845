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

#include "bench/support/hidden_window.h"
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

// One play session over an in-memory connection whose server's end only reads.
struct Session {
  files::Path folder = files::Path("/tmp") / ("bench-play-" + std::to_string(::getpid()));
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};
  std::unique_ptr<app::App> app;
  std::unique_ptr<transport::Conn> server;
  std::thread reader;
  std::unique_ptr<play::PlayScreen> screen;
  gfx::Image target;
  int64_t changes = 0;

  explicit Session(bool kit) {
    auto world = testsupport::WriteSampleWorld(folder);
    if (!world) fail(world.error().Text());
    auto base = base::Open(files::ToUtf8(world->Base), folder / "skarnclient");
    if (!base) fail(base.error().Text());
    auto stack = stack::Open(std::move(*base), {world->Mod});
    if (!stack) fail(stack.error().Text());
    auto opened = app::OpenGame({}, *stack, {}, {}, log);
    if (!opened) fail(opened.error().Text());
    app = std::move(opened->App);
    app->Assets().Text = font::LoadBuiltin().value().Text;
    if (kit) {
      app->DeclineScripts();  // the built-in kit
    } else {
      // A base interface that cannot start: its failure box stands in its place.
      app->UseScripts({{.Name = "ninguna", .Kit = true}}, "bench", {});
      app->UseScriptHost([](const std::vector<exchange::Package>&, const exchange::Store&,
                            const std::optional<exchange::UI>&) -> Result<std::unique_ptr<exchange::Engine>> {
        return Fail("off");
      });
    }

    auto [client, end] = net::Pipe();
    server = transport::NewConn(std::move(end));
    protocol::Schema schema;
    schema.Inventory = 20;
    schema.Spells = 10;
    (void)server->Send(
        {protocol::EnterWorld{.ID = 1}, protocol::ChangeMap{.Map = 1, .Name = "Costa"},
         protocol::Spawn{
             .ID = 1, .Name = "Ana", .X = 58, .Y = 45, .Heading = 3, .Look = {.Body = 1, .Head = 1}}});
    for (uint32_t i = 0; i < 60; ++i) {
      (void)server->Send({protocol::Spawn{.ID = 100 + i,
                                          .Name = "Lobo " + std::to_string(i),
                                          .X = static_cast<uint16_t>(50 + i % 15),
                                          .Y = static_cast<uint16_t>(40 + i / 15 * 3),
                                          .Heading = 3,
                                          .Look = {.Body = 1, .Head = 1}}});
    }
    reader = std::thread([this] {
      while (server->Receive()) {
      }
    });
    auto game = std::make_unique<clientcore::Game>(
        clientcore::GameContent::Of(std::make_shared<const content::Shared>(app->Assets().Shared), nullptr));
    game->Use(schema);
    auto link = clientcore::Link::Resume(std::move(client), *game);
    if (!link) fail(link.error().Text());
    const auto& size = app->Layout().Screen;
    app->Layout(static_cast<int>(size.Width), static_cast<int>(size.Height));
    screen = std::make_unique<play::PlayScreen>(*app, std::move(*link), std::move(game));
    while (screen->Game().Actors.Order().size() < 61) {
      (void)screen->Update({});
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    target = gfx::Image::New(static_cast<int>(size.Width), static_cast<int>(size.Height));
  }
  ~Session() {
    screen.reset();
    server->Close();
    reader.join();
    (void)files::RemoveAll(folder);
  }
  [[noreturn]] static void fail(const std::string& why) {
    std::fprintf(stderr, "play bench: %s\n", why.c_str());
    std::exit(2);
  }

  // One tick and one frame; with `change` the gold and a console line change first.
  void Frame(bool change) {
    if (change) {
      clientcore::Game& game = screen->Game();
      game.Stats.Gold = static_cast<int32_t>(++changes);
      game.Console.Write(clientcore::Tone::Info, "línea " + std::to_string(changes));
    }
    (void)screen->Update({});
    screen->Draw(render::Canvas(target));
  }
};

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void run(benchmark::State& state, Session& s, bool change) {
  int frames = 0;
  const gfx::DrawStats first = gfx::Stats();
  for (auto _ : state) {
    const double driverBefore = gfx::Stats().DriverSeconds;
    const double start = nowSeconds();
    s.Frame(change);
    const double spent = nowSeconds() - start;
    state.SetIterationTime(spent - (gfx::Stats().DriverSeconds - driverBefore));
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
  const auto window = bench::HiddenWindow();
  if (!window) return 2;
  auto bind = window->Bind();
  return bench::RunBenchmarks(argc, argv, kTargets);
}
