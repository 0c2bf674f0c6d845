/*
 * Checks that logical coordinates given to a Canvas end up on the right device pixels. The first
 * tests work by arithmetic alone, comparing the bounds, lenses and filters of canvases, clips and
 * layers. The later ones bind the fixture's window, draw through a canvas, and all but the
 * triangle test read the pixels back to see where ink landed or which colour won.
 */
#include "game/render/canvas.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/render/blit.h"
#include "game/render/pens.h"
#include "game/render/test_ink.h"
#include "platform/font/builtin.h"
#include "platform/gfx/test_window.h"

namespace tarvik::render {
namespace {

using gfx::Color;
using gfx::Image;
using gfx::Rect;
using gfx::testing::GfxTest;
using gfx::testing::solidImage;

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

TEST(Canvas, OnlyAScaleOtherThanOneMakesALens) {
  for (double scale : {1.0, 0.0, -2.0}) {
    Canvas c = Canvas::Screen(Image::New(40, 30), scale);
    EXPECT_FALSE(c.Scaled()) << scale;
    EXPECT_EQ(c.Bounds(), (Rect{0, 0, 40, 30})) << scale;
    EXPECT_FALSE(c.Layer(Image::New(40, 30)).Scaled()) << scale;
  }
  Canvas doubled = Canvas::Screen(Image::New(40, 30), 2);
  ASSERT_TRUE(doubled.Scaled());
  // Bounds are logical: 40 by 30 device pixels at scale 2 make 20 by 15.
  EXPECT_EQ(doubled.Bounds(), (Rect{0, 0, 20, 15}));
}

TEST(Canvas, ClipsCoverTheDevicePixelsTheirEdgesReach) {
  Canvas screen = Canvas::Screen(Image::New(300, 300), 1.5);
  // Edges on device pixel boundaries (2 * 1.5 = 3) take no extra pixel; others widen outward.
  EXPECT_EQ(screen.Clip({2, 2, 4, 6}).Target().Bounds(), (Rect{3, 3, 6, 9}));
  // Scaled by 1.5 the edges 1 and 3 become 1.5 and 4.5; the minimum goes down to 1 and the maximum
  // up to 5, so partly covered pixels belong to the clip.
  EXPECT_EQ(screen.Clip({1, 1, 3, 3}).Target().Bounds(), (Rect{1, 1, 5, 5}));
  EXPECT_TRUE(screen.Clip({500, 500, 600, 600}).Target().Bounds().Empty());
  // Adjacent clips have touching logical bounds, each corner rounded on its own.
  const Rect left = screen.Clip({0, 0, 7, 10}).Bounds();
  const Rect right = screen.Clip({7, 0, 15, 10}).Bounds();
  // The shared edge 7 falls on device 10.5, so the left clip ends at 11 and the right one starts
  // at 10: both cover device column 10. Divided by 1.5 these are 7.33 and 6.67, which both round
  // to 7.
  EXPECT_EQ(left.X1, right.X0);
  EXPECT_EQ(left, (Rect{0, 0, 7, 10}));
  // Edges scaled past what a pixel number holds still clip to the image.
  constexpr int kMost = std::numeric_limits<int>::max();
  EXPECT_EQ(Canvas::Screen(Image::New(300, 300), 2).Clip({10, 10, kMost, kMost}).Target().Bounds(),
            (Rect{20, 20, 300, 300}));
  // Doubled, -kMost lies below the range of int while -kMost / 2 still fits. Both edges are left
  // of the image, so nothing remains.
  EXPECT_TRUE(
      Canvas::Screen(Image::New(300, 300), 2).Clip({-kMost, 0, -kMost / 2, 10}).Target().Bounds().Empty());
  // Without a lens a clip is the plain part.
  EXPECT_EQ(Canvas(Image::New(50, 50)).Clip({5, 6, 70, 20}).Target().Bounds(), (Rect{5, 6, 50, 20}));
}

TEST(Canvas, LayersInheritTheLensFromTheirTargetsCorner) {
  Canvas screen = Canvas::Screen(Image::New(300, 300), 2);
  Canvas part = screen.Clip({10, 20, 60, 70});
  Canvas layer = part.Layer(Image::New(100, 100));
  ASSERT_TRUE(layer.Scaled());
  EXPECT_EQ(layer.LensOf()->Scale, 2);
  // The origin is in device pixels: the clip's logical corner (10, 20) times 2.
  EXPECT_EQ(layer.LensOf()->Origin, (gfx::Point{20, 40}));
  // Logical (10, 20) lands on the layer's device pixel 0, 0.
  const gfx::PointF p = layer.LensOf()->GeoM().Apply(10, 20);
  EXPECT_EQ(p, (gfx::PointF{0, 0}));
  // Pinned at a device point of its own, within the part or not: that point is its pixel 0, 0.
  const Canvas pinned = part.Layer(Image::New(10, 10), {25, 47});
  ASSERT_TRUE(pinned.Scaled());
  // 12.5 * 2 - 25 and 23.5 * 2 - 47 are both 0, so the given point has replaced the part's own
  // corner (20, 40) as the origin.
  EXPECT_EQ(pinned.LensOf()->GeoM().Apply(12.5, 23.5), (gfx::PointF{0, 0}));
  EXPECT_FALSE(Canvas(Image::New(50, 50)).Layer(Image::New(10, 10), {5, 5}).Scaled());
}

TEST(Canvas, FiltersFollowTheScale) {
  struct Case {
    double scale;
    gfx::Filter asked, want;
  };
  for (Case c : {Case{2, gfx::Filter::Nearest, gfx::Filter::Nearest},
                 Case{1.5, gfx::Filter::Nearest, gfx::Filter::Crisp},
                 Case{1.25, gfx::Filter::Nearest, gfx::Filter::Crisp},
                 Case{1.5, gfx::Filter::Linear, gfx::Filter::Linear}}) {
    EXPECT_EQ(FilterFor(Lens{c.scale, {}}, c.asked), c.want) << c.scale;
  }
  EXPECT_EQ(FilterFor(std::nullopt, gfx::Filter::Nearest), gfx::Filter::Nearest);
}

// googletest does not let TEST and TEST_F share a suite name, so the tests that need a window have
// a suite of their own.
class CanvasDrawing : public GfxTest {};

TEST_F(CanvasDrawing, PensAndPicturesLandOnDevicePixels) {
  auto bind = window_->Bind();
  Image screen = Image::New(40, 40);
  Canvas c = Canvas::Screen(screen, 2);
  FillRect(c, 2, 3, 4, 5, kRed);
  image::Picture got = gfx::ReadPixels(screen);
  // The pen takes a corner and a size, not two corners: x runs from 2 * 2 = 4 to (2 + 4) * 2 = 12,
  // y from 3 * 2 = 6 to (3 + 5) * 2 = 16.
  EXPECT_EQ(testing::InkOf(got), (Rect{4, 6, 12, 16}));

  Image pic = Image::New(40, 40);
  DrawImage(Canvas::Screen(pic, 2), solidImage(3, 2, kBlue), {.Geo = gfx::Matrix::Translation(5, 1)});
  // The caller's move is scaled too: x starts at 5 * 2 = 10. With the lens applied before the move
  // it would start at 5.
  EXPECT_EQ(testing::InkOf(gfx::ReadPixels(pic)), (Rect{10, 2, 16, 6}));

  Image region = Image::New(40, 40);
  DrawRegion(Canvas::Screen(region, 2), solidImage(8, 8, kBlue), {2, 2, 5, 4},
             {.Geo = gfx::Matrix::Translation(1, 1)});
  // The region's own corner (2, 2) does not shift the result: its 3 by 2 pixels start at logical
  // (1, 1) and end at (4, 3), doubled to (8, 6).
  EXPECT_EQ(testing::InkOf(gfx::ReadPixels(region)), (Rect{2, 2, 8, 6}));
}

TEST_F(CanvasDrawing, TrianglesAreRewrittenInPlace) {
  auto bind = window_->Bind();
  Canvas c = Canvas::Screen(Image::New(20, 20), 2).Layer(Image::New(20, 20));
  std::vector<gfx::Vertex> v = {{1, 1}, {1, 3}, {3, 3}};
  const std::vector<uint32_t> idx = {0, 1, 2};
  DrawTriangles(c, v, idx, Image());
  // The vertex at 3 now holds the device position 6. Drawing the same list again through this
  // canvas would scale it once more, to 12.
  EXPECT_EQ(v[2].DstX, 6);
  EXPECT_EQ(v[1].DstY, 6);
}

TEST_F(CanvasDrawing, TextIsRasterisedAtDeviceSize) {
  auto bind = window_->Bind();
  auto faces = font::LoadBuiltin();
  ASSERT_TRUE(faces.has_value());
  const font::Face face{faces->Text, 12};
  Image one = Image::New(120, 60), two = Image::New(240, 120);
  Text(Canvas(one), "Hxg", face, kRed, {.Geo = gfx::Matrix::Translation(4, 4)});
  Text(Canvas::Screen(two, 2), "Hxg", face, kRed, {.Geo = gfx::Matrix::Translation(4, 4)});
  const Rect a = testing::InkOf(gfx::ReadPixels(one)), b = testing::InkOf(gfx::ReadPixels(two));
  // Two empty rectangles would pass the size comparisons below, so there must be ink first.
  ASSERT_FALSE(a.Empty());
  // Ink bounds are whole pixels, and a rounding of one pixel in the small picture counts as two
  // once doubled, hence the tolerance.
  EXPECT_NEAR(b.Height(), 2 * a.Height(), 2);
  EXPECT_NEAR(b.Width(), 2 * a.Width(), 3);
  EXPECT_NEAR(b.X0, 2 * a.X0, 2);
  // An enlarged bitmap would have only even-sized runs; a glyph drawn at 24 pixels has
  // edges of single pixels. Count partially covered pixels as the proof of fresh rasterising.
  int soft = 0;
  const image::Picture p = gfx::ReadPixels(two);
  for (int y = 1; y + 1 < p.Height(); ++y) {
    // Each step compares an even column with the odd one after it. In a bitmap doubled from an
    // even position such a pair is two copies of one pixel and never differs.
    for (int x = 1; x + 1 < p.Width(); x += 2) soft += p.At(x, y).A != p.At(x - 1, y).A;
  }
  EXPECT_GT(soft, 10);
}

// A twin source that hands out one image for one sheet.
struct OneTwin : Twins {
  Image sheet, twin;
  int asked = 0;
  Image TwinOf(const Image& picture) override {
    ++asked;
    return picture == sheet ? twin : Image();
  }
};

TEST_F(CanvasDrawing, BlitsUseTwinsOnlyWhenEnlargedEnough) {
  auto bind = window_->Bind();
  OneTwin twins;
  twins.sheet = solidImage(8, 8, kBlue);
  // Sheet and twin differ in colour, so the pixel read back tells which of them was drawn.
  twins.twin = solidImage(16, 16, kRed);
  struct Case {
    double scale;
    bool allowed;
    Color want;
  };
  // The cases put the switch to the twin above 1.25 and no higher than 1.5, and show that a
  // disallowed twin is passed over even at 2.
  for (Case c : {Case{2, true, kRed}, Case{1.5, true, kRed}, Case{1.25, true, kBlue}, Case{2, false, kBlue},
                 Case{1, true, kBlue}}) {
    Image screen = Image::New(40, 40);
    Canvas canvas = Canvas::Screen(screen, c.scale).WithTwins(&twins);
    Blit(canvas, twins.sheet, {2, 2, 6, 6}, 4, 4, c.allowed, 1);
    const image::Picture got = gfx::ReadPixels(screen);
    // The part is 4 by 4 and drawn at (4, 4), so its logical centre is 6; at scale 1.25 that is
    // 7.5, cut to 7, still well inside.
    const int centre = static_cast<int>(6 * c.scale);
    EXPECT_EQ(got.At(centre, centre), c.want) << c.scale << (c.allowed ? " allowed" : " not allowed");
    // 4 and 8 times any of these scales are whole numbers (5 and 10 at 1.25), so the casts lose
    // nothing. The twin must fill the same rectangle as the sheet although it has twice the
    // pixels.
    EXPECT_EQ(testing::InkOf(got),
              (Rect{int(4 * c.scale), int(4 * c.scale), int(8 * c.scale), int(8 * c.scale)}))
        << c.scale;
  }
}

TEST_F(CanvasDrawing, ATwinWithNothingMappedIsNotUsed) {
  auto bind = window_->Bind();
  Image screen = Image::New(20, 20);
  Canvas canvas = Canvas::Screen(screen, 2);
  // A one-pixel twin of a wide sheet maps a narrow part to nothing.
  EXPECT_FALSE(DrawTwin(canvas, solidImage(64, 64, kBlue), solidImage(1, 1, kRed), {0, 0, 1, 1}, {}));
  // The 1 by 1 part covers only 1/64 of the twin's single pixel along each axis. A refused twin
  // must leave the target untouched.
  EXPECT_TRUE(testing::InkOf(gfx::ReadPixels(screen)).Empty());
}

}  // namespace
}  // namespace tarvik::render
