/*
 * Checks the view's numbers against literal values, mostly for a 1600 by 900 area and a classic
 * view of 17 by 13 tiles, where zoom 2 gives a 27 by 17 grid at (-64, -94). The mapping test also
 * compares points and rectangles with the play screen's own WorldView, so a change to one mapping
 * alone shows up here.
 */
#include "ui/studio/wide.h"

#include <gtest/gtest.h>

#include "ui/play/play_host.h"

namespace tarvik::studiomode {
namespace {

// With 32 pixel tiles, 5000 by 3600 gets its highest zoom from the height: 3600 / 416 is 8, while
// 5000 / 544 is 9. The limits of 2400 by 1760 both need 3. The empty area with no tiles must still
// give 1 and 1, not divide by zero.
TEST(WideTest, ZoomRangeByArea) {
  const struct {
    int64_t w, h, cols, rows;
    Zooms want;
  } cases[] = {
      {1600, 900, 17, 13, {1, 2}},  {4000, 2000, 17, 13, {2, 4}}, {300, 200, 17, 13, {1, 1}},
      {5000, 3600, 17, 13, {3, 8}}, {4000, 400, 17, 13, {1, 1}},  {0, 0, 0, 0, {1, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(WideZooms(c.w, c.h, c.cols, c.rows), c.want) << c.w << "x" << c.h;
}

TEST(WideTest, TheGridOverhangsTheAreaAndItsOriginIsHalvedTowardZero) {
  Wide v = WideView({0, 0, 1600, 900}, 17, 13, 2);
  EXPECT_EQ(v.Zoom, 2);
  EXPECT_EQ(v.Cols, 27);
  EXPECT_EQ(v.Rows, 17);
  EXPECT_EQ(v.OriginX, -64);
  EXPECT_EQ(v.OriginY, -94);
  EXPECT_EQ(WideView({0, 0, 1600, 900}, 17, 13, 0).Zoom, 2);  // not chosen: the highest
  EXPECT_EQ(WideView({0, 0, 1600, 900}, 17, 13, 9).Zoom, 2);
  EXPECT_EQ(WideView({0, 0, 4000, 2000}, 17, 13, 1).Zoom, 2);  // the lowest
  // 1601 - 27·64 = -127: half is -63, not -64.
  v = WideView({10, 20, 1611, 920}, 17, 13, 2);
  EXPECT_EQ(v.OriginX, 10 - 63);
  EXPECT_EQ(v.Cols % 2, 1);
}

// With the camera at (50, 40), its tile starts at pixel (416, 256) of the unscaled grid. The point
// (-65, -95) falls at pixel (-1, -1); -417 / 32 rounds down to -14, hence column 36, where
// truncation would give 37.
TEST(WideTest, TilesUnderPointsRoundDownAndMatchTheirRectangles) {
  const Wide v = WideView({0, 0, 1600, 900}, 17, 13, 2);
  scene::View camera{.X = 50, .Y = 40, .Cols = v.Cols, .Rows = v.Rows};
  const struct {
    gfx::Point p;
    clientcore::Tile want;
  } cases[] = {
      {{768, 418}, {50, 40}}, {{767, 417}, {49, 39}}, {{831, 481}, {50, 40}},
      {{832, 482}, {51, 41}}, {{-65, -95}, {36, 31}},  // left of and above the grid: not toward zero
  };
  for (const auto& c : cases) EXPECT_EQ(WideTileAt(v, camera, c.p), c.want) << c.p.X << "," << c.p.Y;
  EXPECT_EQ(WideTileRect(v, camera, {50, 40}), (gfx::Rect{768, 418, 832, 482}));
  // Walking east by 8 pixels moves the world 16 screen pixels west.
  camera.OffX = 8;
  EXPECT_EQ(WideTileRect(v, camera, {50, 40}).X0, 752);
  EXPECT_EQ(WideTileAt(v, camera, {752, 418}), (clientcore::Tile{50, 40}));
  EXPECT_EQ(WideTileAt(v, camera, {751, 418}), (clientcore::Tile{49, 40}));
  // The play screen's mapping from the area's corner agrees, both ways.
  const play::WorldView seen{
      .Screen = v.Area, .OriginX = WideWorldX(v, camera), .OriginY = WideWorldY(v, camera), .Scale = 2};
  // The camera tile's world pixel 1600, less its place 408 in the shifted grid, plus the 64
  // overhanging screen pixels at zoom 2.
  EXPECT_DOUBLE_EQ(seen.OriginX, 50 * 32 - 408 + 32.0);
  for (const gfx::Point p :
       {gfx::Point{752, 418}, gfx::Point{751, 417}, gfx::Point{3, 899}, gfx::Point{1599, 5}}) {
    const clientcore::Tile t = WideTileAt(v, camera, p);
    EXPECT_EQ(seen.TileOf(p), t) << p.X << "," << p.Y;
    EXPECT_EQ(seen.TileRect(t), WideTileRect(v, camera, t)) << p.X << "," << p.Y;
  }
}

TEST(WideTest, TheWindowGrowsToNineTenthsOfTheMonitorNeverShrinking) {
  EXPECT_EQ(GrownWindow({1920, 1080}, {1180, 600}), (gfx::Size{1680, 972}));
  EXPECT_EQ(GrownWindow({1280, 800}, {1180, 600}), (gfx::Size{1180, 720}));
  EXPECT_EQ(GrownWindow({0, 0}, {1180, 600}), (gfx::Size{1680, 1000}));
  // Already larger than the 1680 by 1000 cap, so it stays.
  EXPECT_EQ(GrownWindow({3840, 2160}, {1800, 1100}), (gfx::Size{1800, 1100}));
}

TEST(WideTest, ChatShowsTheLastSevenPiecesOldestFirst) {
  std::deque<clientcore::Line> lines{
      {clientcore::Tone::Info, "uno"}, {clientcore::Tone::Talk, "dos"}, {clientcore::Tone::Info, "tres"}};
  std::vector<ChatPiece> pieces = ChatPieces(lines, 20);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].Text, "uno");
  EXPECT_EQ(pieces[1].Tone, clientcore::Tone::Talk);
  lines.push_back({clientcore::Tone::Info, "a b c d e f g h i j k l m n o p q r s t u v w x y z"});
  pieces = ChatPieces(lines, 6);  // the long line alone gives 9 pieces of "a b c"
  ASSERT_EQ(pieces.size(), 7u);
  EXPECT_EQ(pieces.back().Text, "y z");
  // The three short lines and the first two of the nine pieces are dropped.
  EXPECT_EQ(pieces.front().Text, "g h i");
  EXPECT_TRUE(ChatPieces({}, 10).empty());
}

}  // namespace
}  // namespace tarvik::studiomode
