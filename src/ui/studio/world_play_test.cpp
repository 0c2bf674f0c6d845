// The world view inside the real play screen over the sample world: refused while a game window
// is open, switched back when one opens, and the play screen's tile under a point following the
// zoomed view.
#include "ui/studio/placer.h"
#include "ui/studio/play_testing.h"

namespace tarvik::studiomode {
namespace {

using WorldPlayTest = StudioPlayTest;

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

TEST_F(WorldPlayTest, LeavingForgetsTheChosenZoom) {
  StudioWorld& world = mode_->World();
  Studio& studio = mode_->Session();
  world.Switch(studio, true);
  ASSERT_TRUE(world.On());
  game_.App->Layout(1680, 1000);
  tick();
  ASSERT_EQ(screen_->View().Scale, 2);  // the highest zoom while none is chosen
  world.ZoomBy(*screen_, -1);
  EXPECT_EQ(screen_->View().Scale, 1);
  studio.Leave();
  ASSERT_TRUE(until([&] { return !studio.Opening(); }));
  studio.Toggle();
  ASSERT_TRUE(until([&] { return studio.On() && !studio.Opening(); }));
  world.Switch(studio, true);
  ASSERT_TRUE(world.On());
  game_.App->Layout(1680, 1000);
  tick();
  EXPECT_EQ(screen_->View().Scale, 2);
}

// A placing takes the frame's input from the play screen's own keys, so it looks at the view key
// itself: the key still switches the view, and the placing goes on.
TEST_F(WorldPlayTest, TheViewKeySwitchesWhilePlacing) {
  Panel& panel = mode_->SidePanel();
  StudioPrefab fountain{.ID = "fuente", .Kind = "estampa", .Name = "Fuente"};
  fountain.Variants.push_back({.Size = {1, 1}, .Footprint = {"x"}});
  panel.Pointer = std::make_unique<Placer>(panel, fountain, screen_->Game().MapID, 1);
  const gfx::Key key = ViewKeyCode(screen_->Bindings());
  gfx::InputTracker keys;
  for (const bool on : {true, false}) {
    keys.KeyDown(key);
    ASSERT_TRUE(game_.App->Update(keys.Tick()));
    keys.KeyUp(key);
    ASSERT_TRUE(game_.App->Update(keys.Tick()));
    EXPECT_EQ(mode_->World().On(), on);
    EXPECT_NE(dynamic_cast<Placer*>(panel.Pointer.get()), nullptr);
  }
}

}  // namespace
}  // namespace tarvik::studiomode
