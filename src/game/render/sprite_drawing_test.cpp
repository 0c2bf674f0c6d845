/*
 * Draws small sprite lists onto blank or filled images through Images, or through Quads directly,
 * then checks pixels read back, the bounds of the ink, or counters and cache contents. The fixture
 * supplies two tiny sheets from an in-memory tree, so expected positions and colours can be worked
 * out by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/files/memory_tree.h"
#include "game/render/images.h"
#include "game/render/test_ink.h"
#include "platform/gfx/test_window.h"
#include "platform/gfx/textures.h"

namespace tarvik::render {
namespace {

using gfx::Color;
using gfx::Image;
using gfx::Rect;
using scene::Sprite;

// Colours are opaque, so their premultiplied and plain forms are the same.
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kWhite{255, 255, 255, 255};

// Sheet 1: a red column then a blue one, 4 by 4 each; sheet 2: white 4 by 4.
class SpriteDrawing : public gfx::testing::GfxTest {
 protected:
  // Sheet numbers are found by file name: graphics/1.png is what a sprite with Sheet = 1 draws
  // from. The pictures are added after images_ is constructed, but before a test draws.
  void SetUp() override {
    image::Picture one(8, 4);
    one.Fill({0, 0, 4, 4}, kRed);
    one.Fill({4, 0, 8, 4}, kBlue);
    add("graphics/1.png", one);
    image::Picture two(4, 4);
    two.Fill(kWhite);
    add("graphics/2.png", two);
  }
  void add(std::string_view name, const image::Picture& p) {
    auto bytes = image::EncodePng(p);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(tree_.Add(name, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()))
                    .has_value());
  }
  static Sprite red(int x, int y) { return {.Sheet = 1, .W = 4, .H = 4, .X = x, .Y = y}; }
  static Sprite blue(int x, int y) { return {.Sheet = 1, .SrcX = 4, .W = 4, .H = 4, .X = x, .Y = y}; }
  // The default white tint leaves the pixels as they are, yet still makes the sprite Special, so
  // it lands in a different batch from a plain one.
  static Sprite tinted(Sprite s, uint32_t tint = 0xffffff) {
    s.Tinted = true;
    s.Tints = {tint, tint, tint, tint};
    return s;
  }

  // images_ is built from tree_, so tree_ has to be declared first.
  files::MemoryTree tree_;
  Images images_{tree_};
};

TEST_F(SpriteDrawing, PlainSpritesKeepTheirPlaceAmongBatchedOnes) {
  auto bind = window_->Bind();
  struct Case {
    std::vector<Sprite> list;
    Color want;
  };
  // The sprites in each list overlap completely, so the last one must win even though tinted and
  // plain sprites go into separate batches. The third case also changes sheet.
  for (const Case& c :
       {Case{{tinted(red(0, 0)), blue(0, 0)}, kBlue}, Case{{blue(0, 0), tinted(red(0, 0))}, kRed},
        Case{{tinted(red(0, 0)), blue(0, 0), tinted({.Sheet = 2, .W = 4, .H = 4}, 0x00ff00)}, kGreen}}) {
    Image target = Image::New(8, 8);
    images_.Sprites(Canvas(target), c.list, 2, 2);
    const image::Picture got = gfx::ReadPixels(target);
    EXPECT_EQ(got.At(3, 3), c.want);
    // The sprites sit at (0, 0), so the offset of 2 passed to Sprites gives ink from 2 to 6 on
    // both axes.
    EXPECT_EQ(testing::InkOf(got), (Rect{2, 2, 6, 6}));
  }
}

// Neighbours in one batch share colours where they can; each still gets its own.
TEST_F(SpriteDrawing, NeighboursInABatchKeepTheirOwnColours) {
  auto bind = window_->Bind();
  const auto white = [](int x, uint32_t tint, float opacity) {
    Sprite s = tinted({.Sheet = 2, .W = 4, .H = 4, .X = x, .Y = 0}, tint);
    s.Opacity = opacity;
    return s;
  };
  Sprite plain = {.Sheet = 2, .W = 4, .H = 4, .X = 20, .Y = 0};
  Sprite halfPlain = plain;
  halfPlain.X = 25, halfPlain.Opacity = 0.5f;
  Sprite split = white(30, 0xff0000, 1);
  split.Tints[2] = 0x00ff00;  // the bottom-right corner differs
  // Neighbours differ in chosen ways to exercise the remembered colours: first only the opacity
  // changes, then only the tint, then nothing. After that come the step from tinted to plain, a
  // change of plain opacity, and a sprite whose corners differ.
  const std::vector<Sprite> list = {white(0, 0x0000ff, 1),
                                    white(5, 0x0000ff, 0.5f),
                                    white(10, 0xff0000, 0.5f),
                                    white(15, 0xff0000, 0.5f),
                                    plain,
                                    halfPlain,
                                    split};
  Image target = Image::New(40, 4);
  images_.Sprites(Canvas(target), list, 0, 0);
  const image::Picture got = gfx::ReadPixels(target);
  struct Want {
    int x;
    Color at;
  };
  // Sprites are 4 wide and start 5 apart, so each x is the second column of its sprite. Expected
  // colours are premultiplied: blue at opacity 0.5 is (0, 0, 128, 128), with a tolerance of 2 for
  // rounding.
  for (const Want& w : {Want{1, kBlue}, Want{6, {0, 0, 128, 128}}, Want{11, {128, 0, 0, 128}},
                        Want{16, {128, 0, 0, 128}}, Want{21, kWhite}, Want{26, {128, 128, 128, 128}}}) {
    gfx::testing::expectNear(got.At(w.x, 1), w.at, 2, "x " + std::to_string(w.x));
  }
  // Across the split sprite the colour runs from red towards green.
  const Color near = got.At(30, 0), far = got.At(33, 3);
  // The limits are loose because pixel centres lie half a pixel inside the corners, where the
  // colours are already slightly mixed.
  EXPECT_GT(near.R, 200);
  EXPECT_LT(near.G, 60);
  EXPECT_GT(far.G, 150);
  EXPECT_LT(far.R, 100);
}

TEST_F(SpriteDrawing, OneDrawPerRunOfSheetAndBlend) {
  auto bind = window_->Bind();
  Image target = Image::New(32, 32);
  // Reading the pixels here, and again after Sprites, gets queued work done, so that the
  // difference in Batches covers just this list.
  gfx::ReadPixels(target);
  Sprite additive = tinted(red(8, 0));
  additive.Additive = true;
  // Quads opens four runs for this list, because the plain sprite is kept apart from the tinted
  // ones before it. The three batches expected below mean that adjacent runs with the same sheet
  // and blend still end up in one draw.
  const std::vector<Sprite> list = {tinted(red(0, 0)), tinted(blue(4, 0)),
                                    red(0, 4),         additive,
                                    additive,          tinted({.Sheet = 2, .W = 4, .H = 4, .X = 12})};
  const uint64_t before = gfx::Stats().Batches;
  images_.Sprites(Canvas(target), list, 0, 0);
  gfx::ReadPixels(target);
  EXPECT_EQ(gfx::Stats().Batches - before, 3u);  // sheet 1, sheet 1 added, sheet 2
}

TEST_F(SpriteDrawing, TintsAnglesStretchesAndOpacity) {
  auto bind = window_->Bind();
  struct Case {
    const char* name;
    Sprite sprite;
    Rect ink;
    Color at;  // at the ink's top-left pixel
  };
  // Turned by 90 degrees about its centre (12, 11), the 4 by 2 sprite becomes 2 wide and 4 high,
  // covering x 11..13 and y 9..13.
  Sprite turned = {.Sheet = 2, .W = 4, .H = 2, .X = 10, .Y = 10, .Angle = 90};
  Sprite wide = {.Sheet = 2, .W = 4, .H = 4, .X = 2, .Y = 2, .DW = 8, .DH = 2};
  Sprite flat = wide;
  // With DW still 8 and DH 0 the sprite counts as stretched to no height, so it must leave no ink
  // rather than fall back to its own height.
  flat.DH = 0;
  Sprite half = red(2, 2);
  half.Translucent = true;
  // An explicit opacity takes precedence over Translucent: 0.25 gives about 64, where Translucent
  // alone gives 0.5 and about 128.
  Sprite faded = half;
  faded.Opacity = 0.25f;
  Sprite corners = tinted({.Sheet = 2, .W = 4, .H = 4, .X = 2, .Y = 2});
  corners.Tints = {0xff0000, 0xff0000, 0xff0000, 0xff0000};
  for (const Case& c :
       {Case{"tint", tinted({.Sheet = 2, .W = 4, .H = 4, .X = 2, .Y = 2}, 0x0000ff), {2, 2, 6, 6}, kBlue},
        Case{"angle", turned, {11, 9, 13, 13}, kWhite}, Case{"stretch", wide, {2, 2, 10, 4}, kWhite},
        Case{"width only", flat, {}, {}}, Case{"translucent", half, {2, 2, 6, 6}, {128, 0, 0, 128}},
        Case{"opacity", faded, {2, 2, 6, 6}, {64, 0, 0, 64}},
        Case{"corner tints", corners, {2, 2, 6, 6}, kRed}}) {
    Image target = Image::New(20, 20);
    images_.Sprites(Canvas(target), std::vector<Sprite>{c.sprite}, 0, 0);
    const image::Picture got = gfx::ReadPixels(target);
    const Rect ink = testing::InkOf(got);
    // A case without ink has no top-left pixel to sample, so it stops here.
    if (c.ink.Empty()) {
      EXPECT_TRUE(ink.Empty()) << c.name;
      continue;
    }
    EXPECT_EQ(ink, c.ink) << c.name;
    gfx::testing::expectNear(got.At(ink.X0, ink.Y0), c.at, 2, c.name);
  }
}

// Batched quads are mapped to device pixels by the canvas's lens, scale and origin alike.
TEST_F(SpriteDrawing, BatchesDrawThroughTheCanvasLens) {
  auto bind = window_->Bind();
  struct Case {
    const char* name;
    double scale;
    bool layered;  // a layer of a part clipped at logical (2, 2): its origin is device (4, 4) at scale 2
    Rect ink;
  };
  // The sprite covers logical 2..6. At scale 2 that is 4..12, at 1.5 it is 3..9, and in the layer
  // the origin of 4 is subtracted from 4..12 to leave 0..8.
  for (const Case& c :
       {Case{"doubled", 2, false, {4, 4, 12, 12}}, Case{"one and a half", 1.5, false, {3, 3, 9, 9}},
        Case{"layer with an origin", 2, true, {0, 0, 8, 8}}}) {
    // A plain and a tinted sprite are both tried, since they belong to different kinds of batch
    // but must land on the same pixels.
    for (const Sprite& sprite : {red(2, 2), tinted(red(2, 2))}) {
      Image target = Image::New(40, 40);
      const Canvas screen = Canvas::Screen(Image::New(40, 40), c.scale);
      // In the layered case the screen only supplies the scale and the clip; the pixels go to
      // target.
      const Canvas canvas =
          c.layered ? screen.Clip({2, 2, 20, 20}).Layer(target) : Canvas::Screen(target, c.scale);
      images_.Sprites(canvas, std::vector<Sprite>{sprite}, 0, 0);
      const image::Picture got = gfx::ReadPixels(target);
      EXPECT_EQ(testing::InkOf(got), c.ink) << c.name << (sprite.Tinted ? ", tinted" : ", plain");
      EXPECT_EQ(got.At(c.ink.X0 + 1, c.ink.Y0 + 1), kRed) << c.name;
    }
  }
}

// With room for one sheet, each sheet drawn evicts the other: the sheets remembered between
// lists must follow, or a sprite would be drawn from a sheet the cache has let go.
TEST_F(SpriteDrawing, SheetsEvictedBetweenSpritesAreLoadedAgain) {
  auto bind = window_->Bind();
  // The limit of 130 holds either sheet alone but not both, which would take 192 bytes.
  Images small(tree_, 130);  // sheet 1 is 128 bytes, sheet 2 64
  const Sprite white = {.Sheet = 2, .W = 4, .H = 4, .X = 4};
  // Later rounds begin with sheet 1 evicted by the previous one, so a remembered entry that
  // outlived its sheet would be used here.
  for (int round = 0; round < 3; ++round) {
    Image target = Image::New(8, 4);
    small.Sprites(Canvas(target), std::vector<Sprite>{red(0, 0), white, red(0, 0)}, 0, 0);
    small.Sprites(Canvas(target), std::vector<Sprite>{white}, 0, 0);
    const image::Picture got = gfx::ReadPixels(target);
    EXPECT_EQ(got.At(1, 1), kRed) << round;
    EXPECT_EQ(got.At(5, 1), kWhite) << round;
    EXPECT_LE(small.Used(), 130);
    // The second list draws only sheet 2, so that is the one left in the cache at the end of each
    // round.
    EXPECT_TRUE(small.Holds("graphics/2.png"));
    EXPECT_FALSE(small.Holds("graphics/1.png"));
  }
}

TEST_F(SpriteDrawing, MissingSheetsAndLabelsAreSkipped) {
  auto bind = window_->Bind();
  Image target = Image::New(16, 16);
  // Sheet 9 has no picture and the second entry is a label. The red sprite comes last to show that
  // skipping them does not end the list.
  images_.Sprites(Canvas(target), std::vector<Sprite>{{.Sheet = 9, .W = 4, .H = 4}, {.Label = 0}, red(8, 8)},
                  0, 0);
  EXPECT_EQ(testing::InkOf(gfx::ReadPixels(target)), (Rect{8, 8, 12, 12}));
  EXPECT_FALSE(images_.Sheet(9));
}

TEST_F(SpriteDrawing, EraseCutsOnlyPlainSprites) {
  auto bind = window_->Bind();
  Image layer = Image::New(24, 24);
  gfx::Fill(layer, kGreen);
  Sprite additive = red(8, 0);
  additive.Additive = true;
  const std::vector<Sprite> list = {red(1, 1), additive, tinted(red(0, 8))};
  images_.Erase(Canvas(layer), list, gfx::Filter::Nearest, 2, 1, 0);
  const image::Picture got = gfx::ReadPixels(layer);
  EXPECT_EQ(got.At(3, 2).A, 0);  // the plain sprite, doubled and moved: x 3..11, y 2..10
  EXPECT_EQ(got.At(10, 9).A, 0);
  // Column 11 is the first one outside the cut, so this and the check before it pin its right
  // edge.
  EXPECT_EQ(got.At(11, 9), kGreen);
  // Doubled and moved, the additive sprite would start at x = 17 and the tinted one would cover x
  // 1..9, y 16..24, so both sampled points lie where a cut would have shown.
  EXPECT_EQ(got.At(18, 1), kGreen);  // additive left alone
  EXPECT_EQ(got.At(1, 20), kGreen);  // tinted left alone
}

// Cutting at a scale that is not whole samples the sheet as it is, where a crisp cut would first
// enlarge the whole sheet (8 x 4) to twice its size and keep that.
TEST_F(SpriteDrawing, EraseAtAScaleNotWholeKeepsNoEnlargedSheet) {
  auto bind = window_->Bind();
  Image layer = Image::New(40, 40);
  gfx::Fill(layer, kGreen);
  const std::vector<Sprite> list = {red(2, 2)};
  // The scale argument is 1 and the lens brings the 1.5: Erase tests the product of the two for
  // being whole.
  images_.Erase(Canvas::Screen(layer, 1.5), list, gfx::Filter::Nearest, 1, 0, 0);
  const image::Picture got = gfx::ReadPixels(layer);
  EXPECT_EQ(got.At(5, 5).A, 0);  // the sprite at 1.5 covers 3..9
  EXPECT_EQ(got.At(12, 12), kGreen);
  EXPECT_THAT(gfx::LiveTextures(), ::testing::Not(::testing::Contains(gfx::TextureSize{16, 8})));
}

TEST_F(SpriteDrawing, ShrunkDrawsAtAFraction) {
  auto bind = window_->Bind();
  Image target = Image::New(16, 16);
  Sprite faded = blue(8, 8);
  faded.Opacity = 0.1f;
  images_.Shrunk(Canvas(target), std::vector<Sprite>{faded}, 0.5);
  const image::Picture got = gfx::ReadPixels(target);
  // Position and size both shrink: 8 * 0.5 puts the corner at 4, and the side of 4 becomes 2.
  EXPECT_EQ(testing::InkOf(got), (Rect{4, 4, 6, 6}));
  EXPECT_EQ(got.At(4, 4), kBlue) << "opacity is not applied";
}

TEST_F(SpriteDrawing, ABatchNeverHoldsMoreThanItsIndicesReach) {
  auto bind = window_->Bind();
  Image target = Image::New(4, 4);
  Quads quads;
  quads.Begin(Canvas(target));
  const Image sheet = images_.Sheet(2);
  const Sprite s = tinted({.Sheet = 2, .W = 1, .H = 1});
  // 16384 quads of 4 vertices make exactly 65536. Fullness is tested before a quad is added, so
  // the batch stays open at the limit and the next quad starts a new one with 4 vertices.
  for (int i = 0; i < 16384; ++i) quads.Add(sheet, {0, 0, 1, 1}, 0, 0, 1, s);
  EXPECT_EQ(quads.Vertices(), Quads::kMostVertices);
  quads.Add(sheet, {0, 0, 1, 1}, 0, 0, 1, s);
  EXPECT_EQ(quads.Vertices(), 4u);
  // The sheet is 4 by 4, so the part from 9 to 12 does not meet it; Add returns before counting
  // vertices or flushing.
  quads.Add(sheet, {9, 9, 12, 12}, 0, 0, 1, s);  // outside the sheet: nothing
  EXPECT_EQ(quads.Vertices(), 4u);
  quads.End();
}

}  // namespace
}  // namespace tarvik::render
