/*
 * Checks the frame's paint order and its state resets by drawing into a real image. Layer
 * callbacks record their names instead of painting, so any ink found comes from the world, its
 * names or the loading text. The fixture's map and view position give the pixel numbers the tests
 * expect.
 */
#include "ui/worldview/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/worldview/test_art.h"

namespace tarvik::worldview {
namespace {

using render::testing::InkOf;

// At 60 ticks a second 0.020 s is 1.2 ticks, cut to 1; negative time and NaN both give 0.
TEST(LeadOf, AFractionOfATickClamped) {
  EXPECT_NEAR(LeadOf(0.008), 0.48, 1e-9);
  EXPECT_EQ(LeadOf(0.020), 1);
  EXPECT_EQ(LeadOf(-0.005), 0);
  EXPECT_EQ(LeadOf(std::nan("")), 0);
}

class FrameTest : public testing::ArtTest {
 protected:
  FrameTest() {
    layout.View = {20, 30};
    grid::Grid& map = shared->Maps.at(1);
    // Every tile from 1 to 40 on both axes gets a graphic, so the world view is filled to its
    // edges and its ink marks the exact rectangle.
    for (int64_t y = 1; y <= 40; ++y) {
      for (int64_t x = 1; x <= 40; ++x) map.Set(x, y, grid::Tile{.Layers = {1}});
    }
  }
  Layers layers(bool baseRunning) {
    // The inner lambda takes the name by value because it runs after step has returned. It also
    // holds the fixture's pointer, so the layers must not outlive the test.
    const auto step = [this](const std::string& name) { return [this, name] { steps.push_back(name); }; };
    return {.BaseRunning = baseRunning,
            .BaseUnder = step("base under"),
            .ScriptsUnder = step("scripts under"),
            .BaseLow = step("base 0-9"),
            .Scripts = step("scripts"),
            .BaseHigh = step("base 10+"),
            .Failure = step("failure")};
  }
  image::Picture draw(const Layers& with) {
    // Large enough for the view with a margin: 20 + 544 is 564 and 30 + 416 is 446.
    gfx::Image screen = gfx::Image::New(600, 460);
    frame.Draw(render::Canvas(screen), art(), game, {.Tick = 0}, with, minimap);
    return gfx::ReadPixels(screen);
  }

  WorldFrame frame;
  Minimap minimap;
  std::vector<std::string> steps;
};

TEST_F(FrameTest, PaintsTheLayersAroundTheWorldInOrder) {
  auto bind = window_->Bind();
  // A nonzero start makes the reset to 0 visible.
  game.SightCols = 40;
  const image::Picture got = draw(layers(true));
  EXPECT_EQ(steps,
            (std::vector<std::string>{"base under", "scripts under", "base 0-9", "scripts", "base 10+"}));
  EXPECT_EQ(game.SightCols, 0);
  // The world's 544 x 416 view at (20, 30), the player's name under the middle tile.
  EXPECT_EQ(InkOf(got), (gfx::Rect{20, 30, 564, 446}));
  EXPECT_EQ(got.At(20, 30), testing::kWhite);
  // The middle tile's row starts 192 below the view's top and is 32 high; 6 pixels further down
  // lies the name, at x 20 + 272.
  EXPECT_NE(got.At(292, 30 + 192 + 32 + 6), testing::kWhite);
}

TEST_F(FrameTest, TheFailureBoxTakesThePlaceOfTheBaseInterfacesLayers) {
  auto bind = window_->Bind();
  draw(layers(false));
  EXPECT_EQ(steps, (std::vector<std::string>{"scripts under", "scripts", "failure"}));
}

TEST_F(FrameTest, AHiddenWorldLeavesTheViewClearWithoutNamesButTheLayersStay) {
  auto bind = window_->Bind();
  game.Apply(protocol::State{.Flags = clientcore::kBlind});
  EXPECT_TRUE(InkOf(draw(layers(true))).Empty());
  Layers asked = layers(true);
  asked.HideWorld = true;
  // An empty state lifts the blindness, so the second draw is hidden by HideWorld alone.
  game.Apply(protocol::State{});
  EXPECT_TRUE(InkOf(draw(asked)).Empty());
  // Two draws with five steps each: hiding the world drops none of the callbacks.
  EXPECT_EQ(steps.size(), 10u);
}

TEST_F(FrameTest, BeforeTheGameIsReadyOnlyTheLowerLayersAndLoading) {
  auto bind = window_->Bind();
  // Without the player's actor the game is not ready, so drawing stops at the loading text.
  game.Actors.Remove(testing::kPlayer);
  const gfx::Rect ink = InkOf(draw(layers(true)));
  EXPECT_EQ(steps, (std::vector<std::string>{"base under", "scripts under"}));
  ASSERT_FALSE(ink.Empty());
  // The text is centred in the 544 x 416 view; the tolerances allow for the shape of the letters.
  EXPECT_NEAR((ink.X0 + ink.X1) / 2.0, 20 + 272, 3);
  EXPECT_NEAR((ink.Y0 + ink.Y1) / 2.0, 30 + 208, 6);
  // The world shape's view size counts before any map is known.
  auto shape = std::make_shared<grid::Shape>(grid::DefaultShape());
  shape->View = {21, 15};
  shared->WorldShape = shape;
  game.Apply(protocol::ChangeMap{.Map = 77});
  const gfx::Rect wide = InkOf(draw(layers(true)));
  // 21 x 15 tiles of 32 pixels have their centre at 336 and 240. The view is wider than the test
  // screen, but its centre still falls inside.
  EXPECT_NEAR((wide.X0 + wide.X1) / 2.0, 20 + 21 * 16, 3);
  EXPECT_NEAR((wide.Y0 + wide.Y1) / 2.0, 30 + 15 * 16, 6);
}

TEST_F(FrameTest, TheMinimapForgetsThePaintingOfTheLastFrame) {
  auto bind = window_->Bind();
  layout.Minimap = uilayout::Minimap{};
  gfx::Image screen = gfx::Image::New(100, 100);
  minimap.DrawIn(render::Canvas(screen), art(), game, {0, 0, 40, 40}, {}, {});
  // The painting must have registered first, or the 0 checked after the next draw would prove
  // nothing.
  ASSERT_EQ(minimap.Seen().MapID, 1);
  draw(layers(true));
  EXPECT_EQ(minimap.Seen().MapID, 0);
}

}  // namespace
}  // namespace tarvik::worldview
