/*
 * Paints the registered views by name on a blank screen and compares the rectangle of painted
 * pixels with the item's. The fixture's flags and map objects are reached through the closures, so
 * a test changes them between paints without adding the views again.
 */
#include "ui/worldview/views.h"

#include <gtest/gtest.h>

#include "ui/worldview/test_art.h"

namespace tarvik::worldview {
namespace {

using render::testing::InkOf;

// The closures keep this fixture's address and those of its members, so they are valid just as
// long as the fixture.
class ViewsTest : public testing::ArtTest {
 protected:
  ViewsTest() {
    layout.Minimap = uilayout::Minimap{};
    layout.WorldMap = uilayout::WorldMap{
        .Picture = "mapas/{map}.png", .Area = {{0, 0, 40, 40}}, .Marker = {.Side = 4, .Color = "#ff0000"}};
    AddViews(views, {.Pictures = [this] { return &art_; },
                     .Game = [this] { return ready ? &game : nullptr; },
                     .Mini = &minimap,
                     .World = &worldMap,
                     .CoreMarks = [this] { return std::span<const exchange::Marker>(marks); }});
  }
  gfx::Rect paint(std::string_view name, const gfx::Rect& rect) {
    gfx::Image screen = gfx::Image::New(200, 200);
    views.find(name)->second(render::Canvas(screen), rect);
    return InkOf(gfx::ReadPixels(screen));
  }

  Art art_ = art();
  painter::Views views;
  Minimap minimap;
  WorldMap worldMap;
  std::vector<exchange::Marker> marks = {{.X = 39, .Y = 39, .Color = {0, 255, 0, 255}, .Size = 2}};
  bool ready = true;
};

TEST_F(ViewsTest, EachViewPaintsItsPartInTheItemsRectangle) {
  auto bind = window_->Bind();
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(paint("minimap", {10, 20, 90, 100}), (gfx::Rect{10, 20, 90, 100}));
  EXPECT_EQ(minimap.Seen().MapID, 1);
  EXPECT_TRUE(paint("worldmap", {0, 0, 100, 100}).Empty());  // closed
  worldMap.Toggle(layout);
  // The world map fills its rectangle with black first, so the ink covers it even without a map
  // picture.
  EXPECT_EQ(paint("worldmap", {0, 0, 100, 100}), (gfx::Rect{0, 0, 100, 100}));
  // Tile 10, 10 of 40 over 100 pixels falls on pixel 25, 25.
  EXPECT_EQ(paint("worldmap-marks", {0, 0, 100, 100}), (gfx::Rect{23, 23, 27, 27}));
  // The game source now gives null, which shows that it is asked at paint time.
  ready = false;
  EXPECT_TRUE(paint("minimap", {10, 20, 90, 100}).Empty());
}

}  // namespace
}  // namespace tarvik::worldview
