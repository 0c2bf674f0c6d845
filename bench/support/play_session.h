// One play session for the benchmarks of the play screen and its plug-ins: the sample world
// opened as a game, a play screen over an in-memory connection whose server's end only reads,
// with 60 characters around the player, and one tick and frame drawn into an image.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/support/scratch.h"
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

namespace tarvik::bench {

// One play session over an in-memory connection whose server's end only reads.
struct Session {
  ScratchFolder scratch{"play"};
  files::Path folder = scratch.Root();
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};
  std::unique_ptr<app::App> app;
  std::unique_ptr<transport::Conn> server;
  std::thread reader;
  std::unique_ptr<play::PlayScreen> screen;
  gfx::Image target;
  int64_t changes = 0;

  // modes: the play screen's plug-ins.
  explicit Session(bool kit, play::PlayModes modes = {}) {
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
    screen = std::make_unique<play::PlayScreen>(*app, std::move(*link), std::move(game), std::move(modes));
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

}  // namespace tarvik::bench
