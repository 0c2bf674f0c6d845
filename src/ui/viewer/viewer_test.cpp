/*
 * Drives the viewer through its public calls, over small grids built in memory and with hand-made
 * key input, one Update at a time. The walking tests read back map, tile, heading and movement and
 * draw nothing. The drawing tests bind the test window first, then compare single pixels of what
 * was painted. No viewer here has picture files behind it, which works because pictures that do
 * not load are skipped.
 */
#include "ui/viewer/viewer.h"

#include <gtest/gtest.h>

#include "foundation/files/memory_tree.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "platform/image/codec.h"

namespace tarvik::viewer {
namespace {

using world::Heading;

// Builds one tick's input. A held key has been down for 3 ticks, so it walks but does not count as
// just pressed; a pressed key is in its first tick and also goes on the Pressed list. A key given
// in both lists ends up as pressed.
gfx::Input holding(std::initializer_list<gfx::Key> held, std::initializer_list<gfx::Key> pressed = {}) {
  gfx::Input in;
  for (gfx::Key k : held) in.KeyTicks[static_cast<size_t>(k)] = 3;
  for (gfx::Key k : pressed) {
    in.KeyTicks[static_cast<size_t>(k)] = 1;
    in.Pressed.push_back(k);
  }
  return in;
}

// Maps 2, 5 and 9 of 30 x 30 tiles, with (15, 15) blocked on each. Half a view from each edge
// nobody walks, so the tiles used lie in the middle.
content::Shared threeMaps() {
  content::Shared shared;
  // Added out of order on purpose of the page key tests: the maps must come up by number, not in
  // the order they were put in.
  for (int64_t number : {5, 9, 2}) {
    grid::Grid g = grid::Grid::Sized(30, 30);
    g.SetBlocked(15, 15, true);
    shared.Maps.emplace(number, std::move(g));
  }
  return shared;
}

// The images read from the file tree, so files is declared first: it is built before them and
// destroyed after them. Viewers keep a reference to images and live inside a test's body, so they
// are gone before the fixture is.
class ViewerTest : public ::testing::Test {
 protected:
  files::MemoryTree files;
  render::Images images{files};

  std::unique_ptr<Viewer> open(int64_t map, int64_t x, int64_t y, content::Shared shared = threeMaps()) {
    // Checked with EXPECT, as ASSERT cannot be used in a function that returns a value; a failure
    // is reported and null comes back.
    auto viewer = Viewer::New(images, map, x, y, std::move(shared), uilayout::BuiltinLayout());
    EXPECT_TRUE(viewer.has_value()) << viewer.error().Text();
    return viewer ? std::move(*viewer) : nullptr;
  }
  // A failing ASSERT leaves only this helper, and the test that called it runs on.
  void tick(Viewer& v, const gfx::Input& in = {}) { ASSERT_TRUE(v.Update(in).has_value()); }
};

TEST_F(ViewerTest, StartsFacingSouthOnAMapThatExists) {
  auto v = open(5, 3, 4);
  EXPECT_EQ(v->Player().X, 3);
  EXPECT_EQ(v->Player().Y, 4);
  EXPECT_EQ(v->Player().Heading, Heading::South);
  // At 60 ticks a second a tick lasts 16.67 ms, and 16.67 x 0.144 is 2.4 pixels, counted here in
  // thousandths.
  EXPECT_EQ(v->Player().PerTick(), 2400);  // the default pace: 0.144 pixels per millisecond

  auto missing = Viewer::New(images, 7, 1, 1, threeMaps(), uilayout::BuiltinLayout());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().Text(), "map 7 does not exist");
  auto outside = Viewer::New(images, 5, 31, 4, threeMaps(), uilayout::BuiltinLayout());
  ASSERT_FALSE(outside.has_value());
  EXPECT_EQ(outside.error().Text(), "tile (31,4) is outside map 5, which is 30 x 30 tiles");
  // The last column still belongs to the map: tiles run from 1 to 30, so 30 is accepted where 31
  // was refused.
  EXPECT_TRUE(Viewer::New(images, 5, 30, 1, threeMaps(), uilayout::BuiltinLayout()).has_value());
}

TEST_F(ViewerTest, PageKeysWalkTheMapsInNumberOrderAndWrap) {
  auto v = open(9, 3, 3);
  // 9 is the last of 2, 5 and 9, so the next map wraps round to the first.
  tick(*v, holding({}, {gfx::Key::PageDown}));
  EXPECT_EQ(v->Map(), 2);
  tick(*v, holding({}, {gfx::Key::PageUp}));
  EXPECT_EQ(v->Map(), 9);
  tick(*v, holding({}, {gfx::Key::PageUp}));
  EXPECT_EQ(v->Map(), 5);
  tick(*v, holding({}, {gfx::Key::PageDown, gfx::Key::PageUp}));  // both: down, then back up
  EXPECT_EQ(v->Map(), 5);
  tick(*v, holding({gfx::Key::PageDown}));  // held, not pressed this tick
  EXPECT_EQ(v->Map(), 5);

  // With a single map both directions wrap back onto it.
  content::Shared one;
  one.Maps.emplace(4, grid::Grid::Sized(30, 30));
  auto single = open(4, 3, 3, std::move(one));
  tick(*single, holding({}, {gfx::Key::PageDown}));
  EXPECT_EQ(single->Map(), 4);
  tick(*single, holding({}, {gfx::Key::PageUp}));
  EXPECT_EQ(single->Map(), 4);
}

TEST_F(ViewerTest, ChangingMapMidStepStandsTheCharacterOnItsTile) {
  auto v = open(2, 13, 13);
  // The step's target becomes the character's tile at once: X is 14 from this tick on, and only
  // the offset still has to run out.
  tick(*v, holding({gfx::Key::Right}));
  tick(*v);
  ASSERT_TRUE(v->Player().Moving());
  tick(*v, holding({}, {gfx::Key::PageDown}));
  EXPECT_EQ(v->Map(), 5);
  EXPECT_FALSE(v->Player().Moving());
  EXPECT_EQ(v->Player().X, 14);  // the step's tile, facing the way it went
  EXPECT_EQ(v->Player().Y, 13);
  EXPECT_EQ(v->Player().Heading, Heading::East);
  EXPECT_EQ(v->Player().Now(), (clientcore::Offset{0, 0}));
}

TEST_F(ViewerTest, OnASmallerMapTheCharacterStandsOnItsNearestTile) {
  content::Shared shared = threeMaps();
  // 12 sorts right after 9, so one PageDown leads to it. There x = 28 is cut to the width of 20,
  // while y = 13 fits within 25 and stays.
  shared.Maps.emplace(12, grid::Grid::Sized(20, 25));
  auto v = open(9, 28, 13, std::move(shared));
  tick(*v, holding({}, {gfx::Key::PageDown}));
  EXPECT_EQ(v->Map(), 12);
  EXPECT_EQ(v->Player().X, 20);
  EXPECT_EQ(v->Player().Y, 13);
}

TEST_F(ViewerTest, HeldArrowsWalkAtTheMapsPaceAndTurnAtWalls) {
  auto v = open(2, 14, 15);
  tick(*v, holding({gfx::Key::Right}));  // (15, 15) is blocked: only a turn
  EXPECT_EQ(v->Player().X, 14);
  EXPECT_EQ(v->Player().Heading, Heading::East);
  EXPECT_FALSE(v->Player().Moving());

  // The way up is free, so this tick both turns the character and starts the step.
  tick(*v, holding({gfx::Key::Up}));
  EXPECT_EQ(v->Player().Y, 14);
  int ticks = 1;
  while (v->Player().Moving()) {  // let go: the step runs its course and stops
    tick(*v);
    ++ticks;
    // Ends the test if a step never finishes, where the loop would otherwise hang.
    ASSERT_LT(ticks, 100);
  }
  // The tick that starts the step, then 32000 / 2400 rounded up: 14 ticks on the way.
  EXPECT_EQ(ticks, 15);
  // The extra 1 is the tick spent turning at the wall.
  EXPECT_EQ(v->Ticks(), 1 + ticks);
}

// Only the tile being entered has to be free: the character stands on the blocked (15, 15) and
// still steps to (14, 15).
TEST_F(ViewerTest, ABlockedStartingTileCanBeLeft) {
  auto v = open(2, 15, 15);
  tick(*v, holding({gfx::Key::Left}));
  EXPECT_EQ(v->Player().X, 14);
  EXPECT_TRUE(v->Player().Moving());
}

TEST_F(ViewerTest, TheLayoutsScreenIsEnlargedToTheWindowNeverShrunk) {
  auto v = open(2, 13, 13);  // the built-in layout: 800 x 600
  EXPECT_EQ(v->Layout(1600, 1200), (gfx::Size{1600, 1200}));
  // The height limits the scale: 800 / 600 = 1.33 is less than 1280 / 800 = 1.6, and 800 x 1.33
  // rounds to 1067.
  EXPECT_EQ(v->Layout(1280, 800), (gfx::Size{1067, 800}));
  EXPECT_EQ(v->Layout(640, 480), (gfx::Size{800, 600}));
}

TEST(PressedHeading, UpWinsOverRightOverDownOverLeft) {
  using K = gfx::Key;
  struct Case {
    std::initializer_list<gfx::Key> held;
    std::optional<Heading> want;
  };
  // The keys are listed out of their winning order, so a result taken from the first key listed
  // would fail. W and PageUp are no arrows and give no heading.
  const Case cases[] = {
      {{}, std::nullopt},
      {{K::Left, K::Up}, Heading::North},
      {{K::Down, K::Right}, Heading::East},
      {{K::Left, K::Down}, Heading::South},
      {{K::Left}, Heading::West},
      {{K::Left, K::Right, K::Down, K::Up}, Heading::North},
      {{K::W, K::PageUp}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PressedHeading(holding(c.held)), c.want);
}

using DrawPicturesTest = gfx::testing::GfxTest;

// Four pictures, each 2 pixels wide, stand side by side on a target of 8 x 2, so each pair of
// columns shows what became of one of them.
TEST_F(DrawPicturesTest, DrawsThePicturesWhoseConditionPassesWithTheirPlaceholdersFilled) {
  files::MemoryTree files;
  // Encodes a square of one colour as the bytes of a PNG file.
  const auto png = [](gfx::Color c, int side = 2) {
    image::Picture p(side, side);
    p.Fill(c);
    auto bytes = image::EncodePng(p);
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  };
  ASSERT_TRUE(files.Add("ui/map3.png", png({255, 0, 0, 255})).has_value());
  ASSERT_TRUE(files.Add("ui/bag.png", png({0, 255, 0, 255})).has_value());
  ASSERT_TRUE(files.Add("ui/shop.png", png({0, 0, 255, 255})).has_value());
  render::Images images(files);
  const std::vector<uilayout::Picture> pictures = {
      {.Path = "ui/map{map}.png", .X = 0, .Y = 0},
      {.Path = "ui/missing.png", .X = 2, .Y = 0},
      {.Path = "ui/bag.png", .X = 4, .Y = 0, .When = "inventory"},
      {.Path = "ui/shop.png", .X = 6, .Y = 0, .When = "shop"},
  };
  auto binding = window_->Bind();
  gfx::Image target = gfx::Image::New(8, 2);
  DrawPictures(render::Canvas(target), images, pictures,
               [](std::string_view w) { return w.empty() || w == "inventory"; }, {{"map", "3"}});
  const image::Picture got = gfx::ReadPixels(target);
  EXPECT_EQ(got.At(1, 1), (gfx::Color{255, 0, 0, 255}));
  // The missing file leaves its columns transparent and does not stop the pictures after it.
  EXPECT_EQ(got.At(2, 1).A, 0);
  EXPECT_EQ(got.At(5, 1), (gfx::Color{0, 255, 0, 255}));
  // The shop's file exists, so only its failed condition keeps it out.
  EXPECT_EQ(got.At(6, 1).A, 0);

  // In a window twice as large the twin is drawn in place of the picture.
  ASSERT_TRUE(files.Add("ui/bag@2x.png", png({255, 255, 0, 255}, 4)).has_value());
  // At scale 2 the bag's place moves from x = 4 to x = 8 and covers columns 8 to 11, which is why
  // column 9 is read below. The twin's 4 pixels a side fill it exactly.
  gfx::Image large = gfx::Image::New(16, 4);
  DrawPictures(render::Canvas::Screen(large, 2), images, pictures,
               [](std::string_view w) { return w.empty() || w == "inventory"; }, {{"map", "3"}});
  const image::Picture doubled = gfx::ReadPixels(large);
  EXPECT_EQ(doubled.At(1, 1), (gfx::Color{255, 0, 0, 255})) << "no twin: the picture enlarged";
  EXPECT_EQ(doubled.At(9, 3), (gfx::Color{255, 255, 0, 255}));
}

TEST_F(DrawPicturesTest, TheHelpLineGrowsWithTheWindow) {
  files::MemoryTree files;
  render::Images images(files);
  auto viewer = Viewer::New(images, 2, 13, 13, threeMaps(), uilayout::BuiltinLayout());
  ASSERT_TRUE(viewer.has_value());
  // Has to run before Draw, which takes its scale of 2 from this call.
  const gfx::Size size = (*viewer)->Layout(1600, 1200);
  ASSERT_EQ(size, (gfx::Size{1600, 1200}));
  auto binding = window_->Bind();
  gfx::Image screen = gfx::Image::New(size.Width, size.Height);
  (*viewer)->Draw(screen);
  const image::Picture got = gfx::ReadPixels(screen);
  // "map 2 ...": the third row of the "m" ("##.#.") lies 4 + 2 text pixels down, twice as large.
  const int x = 2 * static_cast<int>(uilayout::BuiltinLayout().View.X);
  // Text row 6 covers screen rows 12 and 13 at scale 2. Across, each text pixel is 2 wide: x + 1
  // falls in the first, which is set, x + 4 in the third, which is the gap, and x + 6 in the
  // fourth, set again.
  for (const int y : {12, 13}) {
    EXPECT_EQ(got.At(x + 1, y), (gfx::Color{255, 255, 255, 255})) << y;
    EXPECT_EQ(got.At(x + 6, y), (gfx::Color{255, 255, 255, 255})) << y;
    EXPECT_NE(got.At(x + 4, y), (gfx::Color{255, 255, 255, 255})) << y;
  }
}

}  // namespace
}  // namespace tarvik::viewer
