// The painter's arithmetic without a window: colours, picture rectangles, nine-slice parts,
// fitting sprites into a box, and the game-graphic address grammar.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/font/builtin.h"
#include "ui/painter/painter.h"
#include "ui/painter/slices.h"
#include "ui/painter/whole.h"

namespace tarvik::painter {
namespace {

TEST(Rgba, PremultipliesByOneLessTheTransparencyTruncated) {
  const struct {
    uint32_t rgb;
    double transparency;
    gfx::Color want;
  } cases[] = {
      {0xFF8000, 0.5, {127, 64, 0, 127}},
      {0xFF8000, 0, {255, 128, 0, 255}},
      {0x102030, -3, {16, 32, 48, 255}},  // below 0 is opaque
      {0xFFFFFF, 1, {0, 0, 0, 0}},
      {0xFFFFFF, 7, {0, 0, 0, 0}},
      {0xFFFFFF, NAN, {0, 0, 0, 0}},  // a script's NaN paints nothing
      {0xFFFFFFFF, 0.25, {191, 191, 191, 191}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Rgba(c.rgb, c.transparency), c.want) << c.rgb << " at " << c.transparency;
}

TEST(Whole, TruncatesTowardZeroWithinTheFarthestAndNaNIsZero) {
  const struct {
    double v;
    int whole, up;
  } cases[] = {
      {2.7, 2, 3},
      {-2.7, -2, -2},
      {-0.0, 0, 0},
      {5, 5, 5},
      {NAN, 0, 0},
      {1e300, kFarthest, kFarthest},
      {-INFINITY, -kFarthest, -kFarthest},
      {kFarthest + 0.5, kFarthest, kFarthest},
      {-kFarthest - 0.5, -kFarthest, -kFarthest},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Whole(c.v), c.whole) << c.v;
    EXPECT_EQ(WholeUp(c.v), c.up) << c.v;
  }
}

TEST(LineHeight, IsAscentAndDescentWithoutTheGap) {
  auto faces = font::LoadBuiltin();
  ASSERT_TRUE(faces.has_value());
  const font::Face face{faces->Text, 20, kRegular};
  const font::Metrics m = font::MetricsOf(face);
  EXPECT_DOUBLE_EQ(LineHeight(face), m.Ascent + m.Descent);
  EXPECT_GT(LineHeight(face), 20);
}

TEST(ImageSource, NamesAPartMovedByThePicturesOriginOrTheWhole) {
  const gfx::Rect pic{100, 50, 164, 114};  // a 64 x 64 picture at (100, 50)
  const struct {
    dm::Rect rect;
    gfx::Rect want;
  } cases[] = {
      {{}, pic},
      {{{8.9, 4.2}, {24.7, 20}}, {108, 54, 124, 70}},
      {{{24, 20}, {8, 4}}, pic},                     // inverted: empty, so the whole picture
      {{{60, 60}, {90, 90}}, {160, 110, 164, 114}},  // cut to the picture
      {{{70, 70}, {90, 90}}, pic},                   // nothing left: the whole picture
  };
  for (const auto& c : cases) EXPECT_EQ(ImageSource(pic, c.rect), c.want) << c.rect.String();
}

TEST(CropSource, ShowsTheMiddleWithTheBoxsProportions) {
  EXPECT_EQ(CropSource({0, 0, 200, 100}, 50, 50), (gfx::Rect{50, 0, 150, 100}));
  EXPECT_EQ(CropSource({10, 10, 110, 210}, 100, 50), (gfx::Rect{10, 85, 110, 135}));
  EXPECT_EQ(CropSource({0, 0, 200, 100}, 0, 50), (gfx::Rect{0, 0, 200, 100}));
  EXPECT_EQ(CropSource({0, 0, 0, 0}, 50, 50), (gfx::Rect{}));
}

TEST(SliceParts, CornersKeepTheirSizeEdgesStretchAndEmptyPartsDrop) {
  const dm::Rect centre{{10, 10}, {20, 20}};
  // Into 100 x 20: the top and bottom borders of 10 fill the height exactly; the middle row is empty.
  const std::vector<SlicePart> wide = SliceParts({0, 0, 30, 30}, {0, 0, 100, 20}, centre);
  const std::vector<SlicePart> wantWide = {
      {{0, 0, 10, 10}, {0, 0, 10, 10}},     {{10, 0, 20, 10}, {10, 0, 90, 10}},
      {{20, 0, 30, 10}, {90, 0, 100, 10}},  {{0, 20, 10, 30}, {0, 10, 10, 20}},
      {{10, 20, 20, 30}, {10, 10, 90, 20}}, {{20, 20, 30, 30}, {90, 10, 100, 20}},
  };
  EXPECT_EQ(wide, wantWide);

  // Into 10 x 40 the borders (20 across) shrink by one scale, 0.5, on both axes.
  const std::vector<SlicePart> narrow = SliceParts({0, 0, 30, 30}, {5, 5, 15, 45}, centre);
  ASSERT_EQ(narrow.size(), 6u);  // the middle column is empty
  EXPECT_EQ(narrow.front().Dst, (gfx::Rect{5, 5, 10, 10}));
  EXPECT_EQ(narrow.back().Dst, (gfx::Rect{10, 40, 15, 45}));
  EXPECT_EQ(SliceCuts(5, 45, 10, 10, 0.5), (Cuts{5, 10, 40, 45}));

  // A centre of zero width, or one outside the picture, gives no parts.
  EXPECT_TRUE(SliceParts({0, 0, 30, 30}, {0, 0, 100, 20}, {{10, 10}, {10, 20}}).empty());
  EXPECT_TRUE(SliceParts({0, 0, 30, 30}, {0, 0, 100, 20}, {{40, 10}, {50, 20}}).empty());
  // A source elsewhere in its sheet keeps the centre in its own pixels.
  EXPECT_EQ(SliceParts({100, 0, 130, 30}, {0, 0, 30, 30}, centre)[4].Src, (gfx::Rect{110, 10, 120, 20}));
}

scene::Sprite sprite(int32_t x, int32_t y, int32_t w, int32_t h) {
  return {.Sheet = 1, .W = w, .H = h, .X = x, .Y = y};
}

TEST(FitSprites, ShrinkSmoothlyGrowByWholeFactorsUpToFourAndCentre) {
  const struct {
    double box;
    scene::Sprite want;
  } cases[] = {
      {100, {.Sheet = 1, .W = 32, .H = 32, .X = 2, .Y = 2, .DW = 96, .DH = 96}},      // scale 3, 2 pixels in
      {200, {.Sheet = 1, .W = 32, .H = 32, .X = 36, .Y = 36, .DW = 128, .DH = 128}},  // 4, not 6
      {16, {.Sheet = 1, .W = 32, .H = 32, .X = 0, .Y = 0, .DW = 16, .DH = 16}},       // 0.5
      {40, {.Sheet = 1, .W = 32, .H = 32, .X = 4, .Y = 4}},  // scale 1 keeps the natural size
  };
  const scene::Sprite one = sprite(-7, 3, 32, 32);
  for (const auto& c : cases) {
    const std::vector<scene::Sprite> got = FitSprites({&one, 1}, 0, 0, c.box, c.box);
    ASSERT_EQ(got.size(), 1u) << c.box;
    EXPECT_EQ(got[0], c.want) << c.box;
  }
  // A group is fitted by its bounding box, each sprite placed within it.
  const std::vector<scene::Sprite> pair = {sprite(0, 0, 16, 16), sprite(16, 0, 16, 32)};
  const std::vector<scene::Sprite> got = FitSprites(pair, 10, 10, 64, 64);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ((std::array{got[0].X, got[0].Y, got[0].DW, got[1].X, got[1].DH}),
            (std::array{10, 10, 32, 42, 64}));
  for (double w : {0.0, -5.0, double(NAN)}) EXPECT_TRUE(FitSprites(pair, 0, 0, w, 64).empty()) << w;
  EXPECT_TRUE(FitSprites({}, 0, 0, 64, 64).empty());
}

// Graphics 7 (32 x 32) and 8 (an animation of 7 and 9), three effects, one body and one head.
content::Shared gameContent() {
  content::Shared s;
  content::Anim& a = s.Animations;
  a.Graphics[7] = {.Sheet = 101, .X = 0, .Y = 0, .W = 32, .H = 32};
  a.Graphics[9] = {.Sheet = 102, .X = 0, .Y = 0, .W = 16, .H = 16};
  a.Graphics[8] = {.Frames = {7, 9}, .Speed = 3};
  a.Graphics[11] = {.Sheet = 101, .X = 0, .Y = 0, .W = 32, .H = 48};
  a.Graphics[12] = {.Sheet = 102, .X = 0, .Y = 0, .W = 16, .H = 16};
  a.FXs = {{}, {.Graphic = 7}, {.Graphic = 9, .OffX = 3, .OffY = -2, .Additive = true, .Opacity = 0.5f}};
  a.Bodies = {{}, {.Walk = {11, 11, 11, 11}, .HeadY = -30}};
  a.Heads = {{}, {12, 12, 12, 12}};
  return s;
}

TEST(GameSprites, ReadTheFourFormsWithOrWithoutTheScheme) {
  const content::Shared shared = gameContent();
  const Painter painter({.Shared = &shared});
  const struct {
    std::string_view address;
    int64_t tick;
    size_t sprites;
    int64_t sheet;
  } cases[] = {
      {"skarn://grh/7", 0, 1, 101},
      {"grh/7", 0, 1, 101},
      {"skarn://grh/8", 0, 1, 101},
      {"skarn://grh/8", 10, 1, 102},   // tick 10 is clock 3: the second frame
      {"skarn://icon/8", 10, 1, 101},  // an icon is always the first frame
      {"fx/2", 0, 1, 102},
      {"skarn://fx/0", 0, 0, 0},
      {"skarn://fx/3", 0, 0, 0},  // as many as the effects: none
      {"skarn://grh/0", 0, 0, 0},
      {"skarn://grh/-7", 0, 0, 0},
      {"skarn://grh/99", 0, 0, 0},
      {"skarn://grh/7x", 0, 0, 0},
      {"skarn://char/1/1", 0, 2, 101},
      {"char/1/0", 0, 1, 101},  // head 0 is accepted
      {"skarn://char/0/5", 0, 0, 0},
      {"skarn://char/1", 0, 0, 0},
      {"skarn://char/1/x", 0, 0, 0},
      {"skarn://shop/7", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const std::vector<scene::Sprite> got = painter.GameSprites(c.address, c.tick);
    ASSERT_EQ(got.size(), c.sprites) << c.address;
    if (!got.empty()) {
      EXPECT_EQ(got[0].Sheet, c.sheet) << c.address;
    }
  }
  const std::vector<scene::Sprite> fx = painter.GameSprites("skarn://fx/2", 0);
  EXPECT_EQ((std::tuple{fx[0].X, fx[0].Y, fx[0].Additive, fx[0].Opacity}), (std::tuple{3, -2, true, 0.5f}));
}

TEST(CharacterSprites, PutTheCharactersTileCornerAtTheOrigin) {
  const content::Shared shared = gameContent();
  const Painter painter({.Shared = &shared});
  const std::vector<scene::Sprite> got = painter.CharacterSprites(1, 1);
  ASSERT_EQ(got.size(), 2u);
  // The 32 x 48 body stands on its tile: its bottom edge on the tile's, so it rises 16 above.
  EXPECT_EQ((std::pair{got[0].X, got[0].Y}), (std::pair{0, -16}));
}

}  // namespace
}  // namespace tarvik::painter
