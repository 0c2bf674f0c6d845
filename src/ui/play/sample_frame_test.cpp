// The play screen over the sample world with the real interface kit, one frame drawn.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/scratch.h"
#include "foundation/files/stream.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "platform/image/codec.h"
#include "platform/net/pipe.h"
#include "support/sample_game.h"
#include "ui/app/open_game.h"
#include "ui/play/play_screen.h"

namespace tarvik::play {
namespace {

// Members are built in the order they are declared, so the wall clock and the console writer must
// stay above the logger that is built from them, and the scratch folder above the path taken from
// it.
class SampleFrameTest : public gfx::testing::GfxTest {
 protected:
  files::ScratchFolder scratch{"frame"};
  files::Path folder = scratch.Root();
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};
};

// The number of distinct colours inside a rectangle of the picture.
size_t colours(const image::Picture& picture, int x0, int y0, int x1, int y1) {
  std::set<uint32_t> seen;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const image::Color c = picture.At(x, y);
      // The four channels pack into one number with red in the top byte, so 1, 2, 3, 4 becomes
      // 0x01020304, and two pixels that differ only in alpha count as two colours.
      seen.insert(uint32_t(c.R) << 24 | uint32_t(c.G) << 16 | uint32_t(c.B) << 8 | c.A);
    }
  }
  return seen.size();
}

TEST_F(SampleFrameTest, TheSampleWorldPlaysWithItsInterface) {
  auto opened = testsupport::OpenSampleGame(folder, log);
  ASSERT_TRUE(opened.has_value()) << opened.error().Text();
  app::App& app = *opened->App;

  auto [client, end] = net::Pipe();
  auto server = transport::NewConn(std::move(end));
  protocol::Schema schema;
  schema.Inventory = 20;
  schema.Spells = 10;
  ASSERT_TRUE(server->Send(
      {protocol::EnterWorld{.ID = 1}, protocol::ChangeMap{.Map = 1, .Name = "Costa"},
       protocol::Spawn{
           .ID = 1, .Name = "Ana", .X = 58, .Y = 45, .Heading = 3, .Look = {.Body = 1, .Head = 1}},
       protocol::Stats{.Gold = 1234, .Level = 3}}));
  auto game = std::make_unique<clientcore::Game>(
      clientcore::GameContent::Of(std::make_shared<const content::Shared>(app.Assets().Shared), nullptr));
  game->Use(schema);
  auto link = clientcore::Link::Resume(std::move(client), *game);
  ASSERT_TRUE(link) << link.error().Text();
  const auto& size = app.Layout().Screen;
  app.Layout(static_cast<int>(size.Width), static_cast<int>(size.Height));
  // The link was resumed on the game object itself; moving the unique_ptr hands over ownership but
  // leaves that object at its address. The local pointer is null from here on, so the test reaches
  // the game through the screen.
  PlayScreen screen(app, std::move(*link), std::move(game));
  // The loop has a bound, so a game that never becomes ready fails at the assertion below instead
  // of hanging the test.
  for (int i = 0; i < 200 && !screen.Game().Ready(); ++i) {
    ASSERT_TRUE(screen.Update({}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(screen.Game().Ready());
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(screen.Update({}));
  // A script report stops the base interface during an update, which is why this is checked after
  // the extra ticks and prints the failure.
  ASSERT_TRUE(screen.Core().Running()) << screen.Core().Failure();

  auto binding = window_->Bind();
  gfx::Image image = gfx::Image::New(static_cast<int>(size.Width), static_cast<int>(size.Height));
  screen.Draw(render::Canvas(image));
  const image::Picture frame = gfx::ReadPixels(image);
  if (const char* out = std::getenv("TARVIK_FRAME_PNG")) {
    ASSERT_TRUE(image::WritePng(out, frame));
  }
  const WorldView view = screen.View();
  // A blank or single-colour fill would give 1 here, so passing 20 needs real drawing.
  EXPECT_GT(colours(frame, view.Screen.X0, view.Screen.Y0, view.Screen.X1, view.Screen.Y1), 20u);
  // The panel right of the world view is the kit's.
  EXPECT_GT(colours(frame, view.Screen.X1, 0, frame.Width(), frame.Height()), 20u);
}

}  // namespace
}  // namespace tarvik::play
