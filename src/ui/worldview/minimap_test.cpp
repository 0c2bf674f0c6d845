/*
 * Checks the minimap at two levels. The first tests give the free functions and the frame types
 * plain numbers and compare windows, frames, tiles and command text, with no image needed. The
 * fixture tests then paint through one Minimap into a 200 by 200 image and read its pixels back.
 * That Minimap keeps its drawings and its last frame between the draws of a test, so later steps
 * depend on what was painted earlier. View and Warp answer from the last painting, which is why a
 * draw comes before them.
 */
#include "ui/worldview/minimap.h"

#include <gtest/gtest.h>

#include "ui/worldview/test_art.h"
#include "wire/protocol/actions.h"

namespace tarvik::worldview {
namespace {

using render::testing::InkOf;
using testing::kGreen;
using testing::kRed;
using testing::kWhite;

TEST(MinimapWindow, SmallMapsShowWholeLargeOnesAWindowThatMovesNearItsEdges) {
  const grid::Grid small = grid::Grid::Sized(40, 40), classic = grid::Grid::Sized(0, 0),
                   wide = grid::Grid::Sized(120, 80), large = grid::Grid::Sized(300, 300);
  EXPECT_EQ(MinimapWindow(small, 5, 5, {}), (scene::TileRect{1, 1, 41, 41}));
  // A grid sized 0 by 0 counts as 100 by 100 here, so its window ends at the excluded edge 101.
  EXPECT_EQ(MinimapWindow(classic, 5, 5, {}), (scene::TileRect{1, 1, 101, 101}));
  // Rows 1 to 100, though the map has 80.
  EXPECT_EQ(MinimapWindow(wide, 60, 40, {}), (scene::TileRect{10, 1, 110, 101}));
  // The window starts 50 tiles before the player: 150 - 50 = 100 on both axes.
  const scene::TileRect at150 = MinimapWindow(large, 150, 150, {});
  EXPECT_EQ(at150, (scene::TileRect{100, 100, 200, 200}));
  // Column 174 is 26 tiles short of the excluded edge 200 and keeps the window. Column 175 is 25
  // short, so the window is centred anew from 175 - 50 = 125, while the rows stay as they were.
  EXPECT_EQ(MinimapWindow(large, 174, 150, at150), at150);
  EXPECT_EQ(MinimapWindow(large, 175, 150, at150), (scene::TileRect{125, 100, 225, 200}));
  // Centring would start at column 250 and row -49. Both are held inside the map: the last full
  // window starts at 201 and the first at 1.
  EXPECT_EQ(MinimapWindow(large, 300, 1, {}), (scene::TileRect{201, 1, 301, 101}));
}

TEST(MinimapFrameOf, FollowNeverShowsFromANegativeEdge) {
  const gfx::Rect area{10, 20, 110, 70};  // 100 by 50
  // A 400 x 400 picture of a 100 x 100 map: 4 pixels a tile.
  const MinimapFrame corner = MinimapFrameOf(area, 400, 400, 100, 100, 1, 1, true);
  // Tile 1 has its centre at 4 x 0.5 = 2, and 2 - 50 = -48 is raised to 0.
  EXPECT_EQ(corner.Src, (gfx::Rect{0, 0, 100, 50}));
  EXPECT_EQ(corner.ScaleX, 1);
  const MinimapFrame middle = MinimapFrameOf(area, 400, 400, 100, 100, 50, 50, true);
  EXPECT_EQ(middle.Src, (gfx::Rect{148, 173, 248, 223}));  // 4 x 49.5 less half the area
  const MinimapFrame far = MinimapFrameOf(area, 400, 400, 100, 100, 100, 100, true);
  // The centre 4 x 99.5 = 398 would give 348 and 373. The source must end at 400, so it starts at
  // 400 - 100 = 300 and 400 - 50 = 350.
  EXPECT_EQ(far.Src, (gfx::Rect{300, 350, 400, 400}));
  const MinimapFrame fitted = MinimapFrameOf(area, 400, 400, 0, 0, 1, 1, false);
  EXPECT_EQ(fitted.Src, (gfx::Rect{0, 0, 400, 400}));
  // Without following, the whole picture is squeezed into the area, each axis by its own scale:
  // 100 / 400 and 50 / 400.
  EXPECT_DOUBLE_EQ(fitted.ScaleX, 0.25);
  EXPECT_DOUBLE_EQ(fitted.ScaleY, 0.125);
  EXPECT_DOUBLE_EQ(fitted.TileX, 4);  // a map size of 0 counts as 100
}

TEST(MinimapShown, TileUnderAPointFindsTheTileWhoseCentreIsThere) {
  // A 40-tile map shrunk into 100 pixels: 2.5 pixels a tile.
  const MinimapShown shown{.Frame = {.Area = {10, 10, 110, 110},
                                     .Src = {0, 0, 40, 40},
                                     .TileX = 1,
                                     .TileY = 1,
                                     .ScaleX = 2.5,
                                     .ScaleY = 2.5},
                           .MapID = 1,
                           .Width = 40,
                           .Height = 40};
  // Centres come back as whole pixels. Tile 1 has its centre at 10 + 0.5 x 2.5 = 11.25, and pixel
  // 11 leads back to (11 - 10) / 2.5 = 0.4, still within tile 1. The loop shows that the rounding
  // shifts no tile at this uneven scale.
  for (int64_t t = 1; t <= 40; ++t) {
    const auto at = shown.TileAt(shown.Frame.CentreX(t), shown.Frame.CentreY(t));
    ASSERT_TRUE(at.has_value()) << t;
    EXPECT_EQ(at->X, t);
    EXPECT_EQ(at->Y, t);
  }
  EXPECT_EQ(shown.TileAt(109, 109)->X, 40);  // the last row of pixels
  // The right edge of the area is excluded and the left one included: 110 is already outside, 10
  // is inside.
  EXPECT_FALSE(shown.TileAt(110, 50).has_value());
  EXPECT_FALSE(shown.TileAt(9, 50).has_value());
  EXPECT_TRUE(shown.TileAt(10, 10).has_value());
  MinimapShown nothing = shown;
  nothing.MapID = 0;
  EXPECT_FALSE(nothing.TileAt(50, 50).has_value());
  MinimapShown flat = shown;
  // A scale of 0 cannot be turned back into tiles, so there is no answer even for a point inside
  // the area.
  flat.Frame.ScaleY = 0;
  EXPECT_FALSE(flat.TileAt(50, 50).has_value());
}

TEST(WarpTo, OnlyAGameMasterToAMapAndTileThatExist) {
  clientcore::Actor master, player;
  master.Look.Flags = protocol::kLookMayWarp;
  const auto text = [](const std::optional<protocol::Message>& m) {
    return m ? m->As<protocol::Command>()->Text : std::string("none");
  };
  EXPECT_EQ(text(WarpTo(&master, 3, 15, 20)), "telep 3 15 20");
  EXPECT_EQ(text(WarpTo(&player, 3, 15, 20)), "none");
  EXPECT_EQ(text(WarpTo(nullptr, 3, 15, 20)), "none");
  // Maps and tiles count from 1, so a 0 in either place yields no command, even for a game master.
  EXPECT_EQ(text(WarpTo(&master, 0, 15, 20)), "none");
  EXPECT_EQ(text(WarpTo(&master, 3, 0, 20)), "none");
}

// Fixture with a minimap section in the layout, without which nothing is painted. GoogleTest
// builds it anew for each test, so no cached drawing passes from one test to another.
class MinimapTest : public testing::ArtTest {
 protected:
  MinimapTest() { layout.Minimap = uilayout::Minimap{}; }
  // Ground of a colour over the columns from x0 to x1 (excluded) of rows 1 to 300 of a map.
  void paint(int64_t map, int64_t x0, int64_t x1, uint32_t graphic) {
    grid::Grid& g = shared->Maps.at(map);
    for (int64_t y = 1; y <= g.Height(); ++y) {
      for (int64_t x = x0; x < x1; ++x) g.Set(x, y, grid::Tile{.Layers = {graphic}});
    }
  }
  image::Picture draw(const gfx::Rect& rect, std::span<const exchange::Marker> marks = {}) {
    // A new image for each draw: pixels the minimap leaves alone stay transparent, which InkOf and
    // the checks outside the rectangle rely on.
    gfx::Image screen = gfx::Image::New(200, 200);
    // Forgetting comes first, as at the start of every draw of the game view. It drops the last
    // frame but keeps the cached drawings.
    minimap.Forget();
    minimap.DrawIn(render::Canvas(screen), art(), game, rect, marks, {});
    return gfx::ReadPixels(screen);
  }
  Minimap minimap;
};

// Coming back to a large map whose window another map's drawing had taken: the drawing shown is
// made for the window of this map.
TEST_F(MinimapTest, EachLargeMapKeepsTheWindowOfItsOwnDrawing) {
  auto bind = window_->Bind();
  paint(3, 1, 200, 1);    // white west of column 200
  paint(3, 200, 301, 2);  // green from column 200
  goTo(3, 150, 150);
  EXPECT_EQ(draw({0, 0, 100, 100}).At(50, 50), kWhite);
  // The same position as the next stop on map 3, so a window remembered for all maps together
  // would seem unchanged there and the old drawing of map 3 would be kept.
  goTo(4, 250, 250);
  draw({0, 0, 100, 100});
  goTo(3, 250, 250);
  const image::Picture back = draw({0, 0, 100, 100});
  // The window starts at tile 250 - 50 = 200, which is 199 when counted from 0.
  EXPECT_EQ(minimap.Seen().Frame.Src, (gfx::Rect{199, 199, 299, 299}));
  EXPECT_EQ(back.At(50, 50), kGreen);
  // At one pixel a tile, pixel 2 shows tile 202, which is green. The earlier drawing began at tile
  // 100 and would show white here and at pixel 50.
  EXPECT_EQ(back.At(2, 50), kGreen);
}

TEST_F(MinimapTest, AShrunkenDrawingIsRemadeOnlyForANewWindowOrSize) {
  auto bind = window_->Bind();
  paint(1, 1, 41, 1);
  const image::Picture first = draw({10, 10, 90, 90});
  EXPECT_EQ(first.At(50, 50), kWhite);
  EXPECT_EQ(first.At(5, 5), gfx::Color{});
  paint(1, 1, 41, 2);  // a drawing kept is not drawn again
  EXPECT_EQ(draw({10, 10, 90, 90}).At(50, 50), kWhite);
  // One pixel more in width is a new size, so the drawing is made again and picks up the green
  // ground.
  EXPECT_EQ(draw({10, 10, 91, 90}).At(50, 50), kGreen);
  const MinimapShown& seen = minimap.Seen();
  EXPECT_EQ(seen.MapID, 1);
  EXPECT_EQ(seen.Frame.Src, (gfx::Rect{0, 0, 40, 40}));
  EXPECT_DOUBLE_EQ(seen.Frame.ScaleX, 81.0 / 40);
}

TEST_F(MinimapTest, APictureOfTheMapIsFittedAndTheFrameGoesToTheScripts) {
  auto bind = window_->Bind();
  image::Picture picture(80, 80);
  picture.Fill({0, 0, 40, 80}, kRed);
  picture.Fill({40, 0, 80, 80}, kGreen);
  add("maps/1.png", picture);
  layout.Minimap->Picture = "maps/{map}.png";
  const image::Picture got = draw({0, 0, 40, 40});
  EXPECT_EQ(got.At(5, 20), kRed);
  EXPECT_EQ(got.At(35, 20), kGreen);
  const auto frame = minimap.View(game);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->Area, (exchange::Rect{0, 0, 40, 40}));
  // TileX is in picture pixels and ScaleX in screen pixels per picture pixel, so a tile takes 2 x
  // 0.5 = 1 pixel on screen.
  EXPECT_DOUBLE_EQ(frame->TileX, 2);  // 80 pixels over 40 tiles
  EXPECT_DOUBLE_EQ(frame->ScaleX, 0.5);
  EXPECT_EQ(frame->Width, 40);
  goTo(2, 5, 5);
  EXPECT_FALSE(minimap.View(game).has_value());  // painted for another map
  minimap.Forget();
  EXPECT_FALSE(minimap.View(game).has_value());
}

TEST_F(MinimapTest, MarksArePicturesOrSquaresAtTheirTilesCentres) {
  auto bind = window_->Bind();
  sheet(50, 4, 4, kRed);
  const std::vector<exchange::Marker> marks = {
      {.X = 10, .Y = 10, .Color = {0, 255, 0, 255}, .Size = 4},  // 2 pixels a tile: centre (19, 19)
      {.X = 30, .Y = 10, .Image = "graphics/50.png"},
      {.X = 20, .Y = 30, .Color = {0, 255, 0, 255}, .Size = 0},  // not drawn
  };
  const image::Picture got = draw({0, 0, 80, 80}, marks);
  // The square of 4 around (19, 19) covers pixels 17 to 20, so 21 is the first one back to black.
  EXPECT_EQ(got.At(17, 17), kGreen);
  EXPECT_EQ(got.At(20, 20), kGreen);
  EXPECT_EQ(got.At(21, 21), (gfx::Color{0, 0, 0, 255}));
  // Tile 30 has its centre at 29.5 x 2 = 59, so the picture, 4 pixels wide, covers columns 57 to
  // 60.
  EXPECT_EQ(got.At(57, 17), kRed);
  EXPECT_EQ(got.At(60, 20), kRed);
  EXPECT_EQ(got.At(61, 20), (gfx::Color{0, 0, 0, 255}));
  EXPECT_EQ(got.At(39, 59), (gfx::Color{0, 0, 0, 255}));  // the map's black
}

// Scripts may set any numbers: marks far outside the map draw nothing and nothing breaks.
TEST_F(MinimapTest, MarksOfAnyNumbersAreSafe) {
  auto bind = window_->Bind();
  const std::vector<exchange::Marker> marks = {
      {.X = INT64_MAX, .Y = INT64_MIN, .Color = {0, 255, 0, 255}, .Size = 64},
      {.X = -5, .Y = 1000000, .Color = {0, 255, 0, 255}, .Size = INT64_MAX},
      {.X = INT64_MIN, .Y = 3, .Image = "graphics/1.png"},
  };
  const image::Picture got = draw({0, 0, 80, 80}, marks);
  EXPECT_EQ(InkOf(got), (gfx::Rect{0, 0, 80, 80}));  // the map's own black and nothing beyond
  // The second mark's size would reach over the whole minimap from its far centre, yet the middle
  // stays black.
  EXPECT_EQ(got.At(40, 40), (gfx::Color{0, 0, 0, 255}));
}

TEST_F(MinimapTest, AGameMasterClickTeleportsToTheTileUnderIt) {
  auto bind = window_->Bind();
  draw({0, 0, 80, 80});
  const auto plain = minimap.Warp(game, 21, 21);
  EXPECT_FALSE(plain.has_value());
  look.Flags = protocol::kLookMayWarp;
  goTo(1, 10, 10);
  draw({0, 0, 80, 80});
  // At 2 pixels a tile, 21 / 2 = 10.5 lies in the eleventh tile.
  const auto warp = minimap.Warp(game, 21, 21);
  ASSERT_TRUE(warp.has_value());
  EXPECT_EQ(warp->As<protocol::Command>()->Text, "telep 1 11 11");
  EXPECT_FALSE(minimap.Warp(game, 80, 21).has_value());
}

TEST_F(MinimapTest, NothingWithoutASectionOrAnEmptyOrHugeRectangle) {
  auto bind = window_->Bind();
  // Equal left and right edges make the rectangle empty; the next one is wider than
  // kMaxMinimapSide.
  EXPECT_TRUE(InkOf(draw({50, 50, 50, 90})).Empty());
  EXPECT_TRUE(InkOf(draw({0, 0, 100000, 100})).Empty());
  layout.Minimap.reset();
  EXPECT_TRUE(InkOf(draw({0, 0, 80, 80})).Empty());
  EXPECT_EQ(minimap.Seen().MapID, 0);
}

}  // namespace
}  // namespace tarvik::worldview
