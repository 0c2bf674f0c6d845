/*
 * Pins the spectator's geometry with figures that can be worked out by hand: roundings, panels,
 * tile counts, speeds, the camera and the chart. The tests call the functions directly on plain
 * values, without a host. FreeCam is the one object carrying state between calls, so the order of
 * its steps matters. Changing a tile, panel or picker size changes the numbers expected here.
 */
#include <gtest/gtest.h>

#include "ui/spectator/chart.h"
#include "ui/spectator/free_cam.h"
#include "ui/spectator/layout.h"
#include "ui/spectator/overlay.h"
#include "ui/spectator/texts.h"

namespace tarvik::spectator {
namespace {

TEST(SpectatorTexts, RoundingsSaturate) {
  EXPECT_EQ(RoundAway(2.5), 3);
  EXPECT_EQ(RoundAway(-2.5), -3);
  // 1e300 does not fit in 64 bits, where a plain cast would be undefined.
  EXPECT_EQ(RoundAway(1e300), INT64_MAX);
}

TEST(SpectatorLayout, PanelsZoomAndWindow) {
  const WatchLayout l = LayoutWatch(1680, 1000);
  EXPECT_EQ(BoxOf(l.View), (exchange::Box{0, 0, 1300, 850}));
  EXPECT_EQ(BoxOf(l.Console), (exchange::Box{0, 850, 1300, 150}));
  EXPECT_EQ(BoxOf(l.Side), (exchange::Box{1300, 0, 380, 1000}));
  // Smaller than the panels: 300 - 380 is -80 and 100 - 150 is -50. The edges still come out in
  // order, with the negative one first.
  const WatchLayout tiny = LayoutWatch(300, 100);
  EXPECT_EQ(tiny.View.Y0, -50);
  EXPECT_EQ(tiny.View.X0, -80);
  EXPECT_EQ(tiny.View.X1, 0);

  // Counts are odd, so one tile sits in the middle, and they more than cover the view: 1300 / 12.8
  // is about 101.6 and gives 103.
  const Tiles far = ViewTiles(l.View, ZoomScale(4));
  EXPECT_EQ(far, (Tiles{103, 69}));
  EXPECT_EQ(far.Cols * 32, 3296);
  EXPECT_EQ(ViewTiles(gfx::Rect{0, 0, 1280, 1312}, 1), (Tiles{41, 43}));  // 40 -> 41, 41 -> 43
  const gfx::PointF o = MapOrigin(l.View, 0.4, far);
  EXPECT_DOUBLE_EQ(o.X, (1300 - 103 * 12.8) / 2);
  EXPECT_DOUBLE_EQ(o.Y, (850 - 69 * 12.8) / 2);

  // Nine tenths of the screen, held between 1024 by 640 and 1680 by 1000: 1080 gives 972, and 600
  // would give 540 but is raised to 640. A zero size falls back to the largest window.
  EXPECT_EQ(WatchWindow(1920, 1080), (gfx::Size{1680, 972}));
  EXPECT_EQ(WatchWindow(1280, 720), (gfx::Size{1152, 648}));
  EXPECT_EQ(WatchWindow(1024, 600), (gfx::Size{1024, 640}));
  EXPECT_EQ(WatchWindow(0, 900), (gfx::Size{1680, 1000}));
}

// The weather covers the map's part of the view: a 100 by 100 map seen from its middle at the
// farthest zoom ends inside a 1300 by 850 view across and passes it up and down.
TEST(SpectatorLayout, TheMapsAreaOnScreen) {
  const grid::Grid hundred = grid::Grid::Sized(100, 100);
  const gfx::Rect view{0, 0, 1300, 850};
  const Tiles far = ViewTiles(view, 0.4);
  const scene::View middle{.Grid = &hundred, .X = 50, .Y = 50, .Cols = far.Cols, .Rows = far.Rows};
  const MapPlace wide{.View = &middle, .Scale = 0.4, .Origin = MapOrigin(view, 0.4, far)};
  // Column 50 sits at index 51, so tile 1 starts at -9.2 + 2 * 12.8 = 16.4, and 100 tiles of 12.8
  // end at 1296.4.
  EXPECT_EQ(wide.MapArea(view), (gfx::Rect{16, 0, 1296, 850}));  // 16.4 to 1296.4 across

  const grid::Grid two = grid::Grid::Sized(2, 2);
  const scene::View small{.Grid = &two, .X = 1, .Y = 1, .Cols = 3, .Rows = 3};
  const MapPlace halves{.View = &small, .Scale = 0.5, .Origin = {-0.5, 0.5}};
  EXPECT_EQ(halves.MapArea({0, 0, 100, 100}), (gfx::Rect{16, 17, 48, 49})) << "15.5, 16.5, 47.5, 48.5";
  EXPECT_TRUE(halves.MapArea({60, 60, 100, 100}).Empty());
  // A place without a view has no grid to measure and gives an empty area.
  EXPECT_TRUE(MapPlace{}.MapArea(view).Empty());
}

TEST(SpectatorLayout, SpeedSteps) {
  struct Case {
    int64_t speed, up, down, cycle;
  };
  // Speeds are powers of two up to 64. A value between them, such as 3, goes to its neighbours 4
  // and 2; cycling from 64 starts again at 1, and 0 ends at 1 in all three.
  const Case cases[] = {{64, 64, 32, 1}, {1, 2, 1, 2}, {3, 4, 2, 4}, {100, 64, 64, 1}, {0, 1, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(StepSpeed(c.speed, true), c.up) << c.speed;
    EXPECT_EQ(StepSpeed(c.speed, false), c.down) << c.speed;
    EXPECT_EQ(CycleSpeed(c.speed), c.cycle) << c.speed;
  }
}

TEST(FreeCamera, DragFromFourPixelsAndClicksBelow) {
  FreeCam cam;
  cam.Enter(1, 50, 50);
  cam.Press({100, 100});
  EXPECT_FALSE(cam.DragTo({103, 100}, 100, 100, 1));
  EXPECT_TRUE(cam.Release()) << "3 pixels is a click";

  cam.Press({100, 100});
  EXPECT_TRUE(cam.DragTo({104, 100}, 100, 100, 1));
  EXPECT_FALSE(cam.Release()) << "4 pixels is a drag";
  // The first 4 pixels are not lost when the drag begins: the centre moves by the whole distance,
  // 4 / 32 of a tile.
  EXPECT_DOUBLE_EQ(cam.X, 50 - 4 / 32.0);

  cam.Enter(1, 50, 50);

  cam.Press({200, 100});
  EXPECT_TRUE(cam.DragTo({136, 100}, 100, 100, 0.5));  // 64 pixels left at scale 0.5
  EXPECT_DOUBLE_EQ(cam.X, 54);
  // Still the same press: 10200 pixels at 16 a tile are over 600 tiles, cut at column 100.
  cam.DragTo({-10000, 100}, 100, 100, 0.5);
  EXPECT_DOUBLE_EQ(cam.X, 100) << "never past the map's edge";
  cam.Release();
  EXPECT_FALSE(cam.DragTo({0, 0}, 100, 100, 1)) << "no drag after the release";
}

TEST(FreeCamera, CentreTileAndKeys) {
  FreeCam cam;
  cam.Enter(2, 10.25, 7.5);
  // 10.25 is tile 10 plus 8 pixels; 7.5 rounds up to tile 8, so its offset is -16.
  EXPECT_EQ(cam.Tile(), (CentreTile{10, 8, 8, -16}));
  EXPECT_DOUBLE_EQ(PanStep(clock::kSecond, 1, false), 2.25) << "clamped to 100 ms";
  EXPECT_DOUBLE_EQ(PanStep(100 * clock::kMillisecond, 1, false) * 10, 22.5);
  EXPECT_DOUBLE_EQ(PanStep(100 * clock::kMillisecond, 1, true) * 10, 90);
  // The height of 0 counts as 1, which leaves row 1 as the sole choice.
  cam.Move(500, -500, 200, 0);
  EXPECT_DOUBLE_EQ(cam.X, 200);
  EXPECT_DOUBLE_EQ(cam.Y, 1);
  cam.Leave();
  EXPECT_FALSE(cam.On);
  EXPECT_EQ(cam.Map, 0);
}

TEST(FreeCamera, NextMapAndPicker) {
  const int64_t maps[] = {1, 2, 5};
  struct Case {
    int64_t from, forward, backward;
  };
  // 9 and 0 are not in the list: past the end, forward wraps to 1; before the start, backward
  // wraps to 5.
  for (const Case c : {Case{5, 1, 2}, Case{3, 5, 2}, Case{1, 2, 5}, Case{9, 1, 5}, Case{0, 1, 5}}) {
    EXPECT_EQ(NextMap(maps, c.from, true), c.forward) << c.from;
    EXPECT_EQ(NextMap(maps, c.from, false), c.backward) << c.from;
  }
  EXPECT_EQ(NextMap({}, 7, true), 7);

  const int64_t ids[] = {2, 4, 7};
  // Maps 4 and 7 tie at 3 characters, so the lower number leads; map 2 has no count and goes last
  // with 0.
  const auto rows = MapChoices(ids, {{7, 3}, {4, 3}}, {{4, "Bosque"}});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].ID, 4);
  EXPECT_EQ(rows[0].Name, "Bosque");
  EXPECT_EQ(rows[1].ID, 7);
  EXPECT_EQ(rows[2].ID, 2);
  EXPECT_EQ(rows[2].Bots, 0);

  const gfx::Rect view{0, 0, 1300, 850};
  // 850 - 44 - 88 = 718 is the top. The picker ends 6 pixels above it, at 712.
  EXPECT_EQ(HudBox(view), (gfx::Rect{10, 718, 570, 806}));
  const gfx::Rect picker = PickerBox(view, 14);
  EXPECT_EQ(picker.Y1, 712);
  EXPECT_EQ(picker.Height(), 20 * 14 + 42);
  EXPECT_EQ(picker.Width(), 320);
}

TEST(MapChart, BoxTilePixelAndSectors) {
  const gfx::Rect view{0, 0, 1300, 850};
  struct Case {
    int64_t w, h, boxW, boxH, pixel, sectors;
  };
  // The longer side takes 220 pixels and the other follows: 40 of 60 is 146.7, rounded to 147.
  // Sectors are 50 tiles wide, rounded up, so 300 by 150 has 6 * 3. An empty map gives the figures
  // of 100 by 100.
  const Case cases[] = {{100, 100, 220, 220, 2, 4},  {500, 200, 220, 88, 1, 40}, {60, 40, 220, 147, 3, 2},
                        {300, 150, 220, 110, 1, 18}, {0, 0, 220, 220, 2, 4},     {50, 50, 220, 220, 4, 1}};
  for (const Case& c : cases) {
    const gfx::Rect box = ChartBox(view, c.w, c.h);
    EXPECT_EQ(box.Width(), c.boxW) << c.w << "x" << c.h;
    EXPECT_EQ(box.Height(), c.boxH) << c.w << "x" << c.h;
    EXPECT_EQ(box.X1, 1290);
    EXPECT_EQ(box.Y1, 806);
    EXPECT_EQ(ChartPixel(c.w, c.h), c.pixel) << c.w;
    EXPECT_EQ(SectorCount(c.w, c.h), c.sectors) << c.w;
  }
  const gfx::Rect box = ChartBox(view, 300, 150);
  EXPECT_EQ(ChartTile(box, 300, 150, {box.X0, box.Y0}), (MapTile{1, 1}));
  // One pixel spans about 1.36 tiles here, so the last one, 219 / 220 * 300 = 298.6, gives tile
  // 299, not 300.
  EXPECT_EQ(ChartTile(box, 300, 150, {box.X1 - 1, box.Y1 - 1}), (MapTile{299, 149}));
  EXPECT_FALSE(ChartTile(box, 300, 150, {box.X1, box.Y0}).has_value());
  const gfx::PointF centre = ChartPoint(box, 300, 150, 1, 1);
  EXPECT_DOUBLE_EQ(centre.X, box.X0 + 0.5 * 220 / 300.0);
}

TEST(MapChart, KeptBlocksAroundCharacters) {
  const MapTile middle[] = {{33, 33}};
  // Tile 33 opens the second block of 32, so the block has neighbours on all sides. The
  // rectangles' far edges are exclusive.
  const auto nine = KeptSectors(middle, 200, 200);
  ASSERT_EQ(nine.size(), 9u);
  EXPECT_EQ(nine.front(), (scene::TileRect{1, 1, 33, 33}));
  EXPECT_EQ(nine.back(), (scene::TileRect{65, 65, 97, 97}));
  const MapTile corner[] = {{1, 1}, {2, 2}};
  EXPECT_EQ(KeptSectors(corner, 200, 200).size(), 4u) << "outside the map and repeats are left out";
  const MapTile edge[] = {{200, 200}};
  const auto cut = KeptSectors(edge, 200, 200);
  ASSERT_EQ(cut.size(), 4u);
  // The last block starts at 193 and is cut at 201, one past the map's edge.
  EXPECT_EQ(cut.back(), (scene::TileRect{193, 193, 201, 201}));
}

}  // namespace
}  // namespace tarvik::spectator
