// The world view inside the real play screen over the sample world: refused while a game window
// is open, switched back when one opens, and the play screen's tile under a point following the
// zoomed view.
#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/stream.h"
#include "platform/net/pipe.h"
#include "support/sample_game.h"
#include "ui/play/play_screen.h"
#include "ui/studio/mode.h"

namespace tarvik::studiomode {
namespace {

class WorldPlayTest : public ::testing::Test {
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
    ASSERT_TRUE(
        server_->Send({protocol::EnterWorld{.ID = 1}, protocol::ChangeMap{.Map = 1, .Name = "Ferrow"},
                       protocol::Spawn{.ID = 1, .Name = "Ana", .X = 58, .Y = 45, .Look = {.Body = 1}}}));
    auto game = std::make_unique<clientcore::Game>(
        clientcore::GameContent::Of(std::make_shared<const content::Shared>(app.Assets().Shared), nullptr));
    game->Use(schema);
    auto link = clientcore::Link::Resume(std::move(client), *game);
    ASSERT_TRUE(link) << link.error().Text();
    auto session = std::make_shared<StudioSession>();
    session->Call = [](const tasks::StopToken&, std::string_view) -> Result<std::string> {
      return std::string(R"({"ok":true,"draft":true})");
    };
    auto mode = std::make_unique<StudioPlayMode>(
        studiomode::Setup{.Opener = [session](clientcore::Link&, const tasks::StopToken&)
                              -> Result<std::shared_ptr<StudioSession>> { return session; }});
    mode_ = mode.get();
    play::PlayModes modes;
    modes.push_back(std::move(mode));
    auto screen =
        std::make_unique<play::PlayScreen>(app, std::move(*link), std::move(game), std::move(modes));
    screen_ = screen.get();
    app.Show(std::move(screen));
    ASSERT_TRUE(until([&] { return screen_->Game().Ready(); }));
    mode_->Session().Toggle();
    ASSERT_TRUE(until([&] { return mode_->Session().On() && !mode_->Session().Opening(); }));
  }
  void TearDown() override {
    game_.App.reset();
    (void)files::RemoveAll(folder_);
  }
  bool until(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
      if (!game_.App->Update({})) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  void tick() { ASSERT_TRUE(game_.App->Update({})); }

  files::Path folder_ = files::Path(::testing::TempDir()) / ("world-" + std::to_string(::getpid()));
  clock::SystemWall wall_;
  files::StringWriter console_;
  log::Logger log_{wall_, &console_};
  testsupport::SampleGame game_;
  std::unique_ptr<transport::Conn> server_;
  StudioPlayMode* mode_ = nullptr;
  play::PlayScreen* screen_ = nullptr;
};

TEST_F(WorldPlayTest, AGameWindowKeepsItClosedOrClosesIt) {
  StudioWorld& world = mode_->World();
  screen_->Game().Shop = protocol::Shop{};
  tick();
  world.Switch(mode_->Session(), true);
  EXPECT_FALSE(world.On());
  EXPECT_EQ(mode_->Session().Notice(), kWindowFirst);
  EXPECT_TRUE(mode_->Session().NoticeBad());

  screen_->Game().Shop.reset();
  tick();
  world.Switch(mode_->Session(), true);
  ASSERT_TRUE(world.On());
  game_.App->Layout(1680, 1000);
  tick();
  EXPECT_EQ(game_.App->Outer(), (gfx::Size{1680, 1000}));
  // The play screen's view is the wide one: the player's tile in the middle of the map's area.
  const play::WorldView view = screen_->View();
  EXPECT_EQ(view.Screen, (gfx::Rect{0, 0, 1300, 1000}));
  EXPECT_EQ(view.Scale, 2);
  const gfx::Rect self = view.TileRect({58, 45});
  EXPECT_EQ(self.Width(), 64);
  EXPECT_EQ(screen_->TileUnder({self.X0, self.Y0}), (clientcore::Tile{58, 45}));
  EXPECT_EQ(screen_->TileUnder({self.X0 - 1, self.Y0 - 1}), (clientcore::Tile{57, 44}));
  EXPECT_LT(std::abs((self.X0 + self.X1) / 2 - 650), 64);
  world.ZoomBy(*screen_, -5);
  EXPECT_EQ(screen_->View().Scale, 1);

  screen_->Game().Shop = protocol::Shop{};
  tick();
  EXPECT_FALSE(world.On());
  EXPECT_EQ(mode_->Session().Notice(), kBackToClassic);
  EXPECT_FALSE(mode_->Session().NoticeBad());
  EXPECT_EQ(screen_->View().Scale, 1);
  EXPECT_EQ(screen_->View().Screen.Width(), 17 * 32);
}

}  // namespace
}  // namespace tarvik::studiomode
