// For the studio's tests inside the real play screen: the sample world opened as a game over an
// in-memory connection whose server's end only sends the start, studio mode registered with an
// editor that accepts everything, and studio mode opened.
#pragma once

#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/stream.h"
#include "platform/gfx/test_window.h"
#include "platform/net/pipe.h"
#include "support/sample_game.h"
#include "ui/play/play_screen.h"
#include "ui/studio/mode.h"

namespace tarvik::studiomode {

// A failed assertion ends SetUp and keeps the test body from running, so a body starts with studio
// mode open. The app owns the screen and the screen is given the modes; mode_ and screen_ are
// plain pointers to them and must not be used once TearDown has reset the app.
class StudioPlayTest : public gfx::testing::GfxTest {
 protected:
  void SetUp() override {
    auto opened = testsupport::OpenSampleGame(folder_, log_);
    ASSERT_TRUE(opened.has_value()) << opened.error().Text();
    game_ = std::move(*opened);
    app::App& app = *game_.App;
    auto [client, end] = net::Pipe();
    server_ = transport::NewConn(std::move(end));
    protocol::Schema schema;
    schema.Inventory = 20;
    // Both ids are 1, so the spawned Ana is the client's own character.
    ASSERT_TRUE(
        server_->Send({protocol::EnterWorld{.ID = 1}, protocol::ChangeMap{.Map = 1, .Name = "Ferrow"},
                       protocol::Spawn{.ID = 1, .Name = "Ana", .X = 58, .Y = 45, .Look = {.Body = 1}}}));
    auto game = std::make_unique<clientcore::Game>(
        clientcore::GameContent::Of(std::make_shared<const content::Shared>(app.Assets().Shared), nullptr));
    game->Use(schema);
    // The link is built on *game before the unique_ptr moves into the screen; that move changes
    // the owner, not the object's address.
    auto link = clientcore::Link::Resume(std::move(client), *game);
    ASSERT_TRUE(link) << link.error().Text();
    auto session = std::make_shared<StudioSession>();
    session->Call = [](const tasks::StopToken&, std::string_view) -> Result<std::string> {
      return std::string(R"({"ok":true,"draft":true})");
    };
    studiomode::Setup setup = setup_;
    setup.Opener = [session](clientcore::Link&,
                             const tasks::StopToken&) -> Result<std::shared_ptr<StudioSession>> {
      return session;
    };
    auto mode = std::make_unique<StudioPlayMode>(std::move(setup));
    mode_ = mode.get();
    play::PlayModes modes;
    modes.push_back(std::move(mode));
    auto screen =
        std::make_unique<play::PlayScreen>(app, std::move(*link), std::move(game), std::move(modes));
    screen_ = screen.get();
    app.Show(std::move(screen));
    ASSERT_TRUE(until([&] { return screen_->Game().Ready(); }));
    mode_->Session().Toggle();
    // Toggle alone may leave the opening under way, so frames run until it is over.
    ASSERT_TRUE(until([&] { return mode_->Session().On() && !mode_->Session().Opening(); }));
  }
  void TearDown() override {
    // The app goes first, so that it no longer uses the folder when that is removed.
    game_.App.reset();
    (void)files::RemoveAll(folder_);
  }
  // Runs frames until done holds, at most 3000 with a sleep of 1 ms after each, so a wait that
  // times out takes at least 3 seconds. It gives false at once if Update returns false; otherwise
  // done is asked a last time after the loop.
  bool until(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
      if (!game_.App->Update({})) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // A failed ASSERT returns from tick only: the failure is recorded, but the calling test goes on.
  void tick() { ASSERT_TRUE(game_.App->Update({})); }

  studiomode::Setup setup_;  // what a test sets before SetUp; the opener is the fixture's
  files::Path folder_ = files::Path(::testing::TempDir()) / ("studio-play-" + std::to_string(::getpid()));
  clock::SystemWall wall_;
  files::StringWriter console_;
  // Built from wall_ and console_, so both must stay declared above it: members are initialised in
  // declaration order.
  log::Logger log_{wall_, &console_};
  testsupport::SampleGame game_;
  std::unique_ptr<transport::Conn> server_;
  StudioPlayMode* mode_ = nullptr;
  play::PlayScreen* screen_ = nullptr;
};

}  // namespace tarvik::studiomode
