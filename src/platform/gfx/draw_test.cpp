#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <tuple>

#include "platform/font/builtin.h"
#include "platform/gfx/device.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/source.h"
#include "platform/gfx/test_window.h"
#include "platform/gfx/text.h"
#include "platform/gfx/textures.h"

namespace tarvik::gfx {
namespace {

using detail::Device;
using testing::expectNear;
using testing::GfxTest;
using testing::solidImage;

TEST_F(GfxTest, EachBlendMatchesItsFormula) {
  auto bind = window_->Bind();
  const Color dst{0, 0, 255, 255};
  const Color src{128, 0, 0, 128};  // half-transparent red, premultiplied
  struct Case {
    Blend mode;
    Color want;
    const char* name;
  };
  for (Case c : {Case{Blend::SourceOver, {128, 0, 127, 255}, "source-over"},
                 Case{Blend::Additive, {128, 0, 255, 255}, "additive"},
                 Case{Blend::DestinationOut, {0, 0, 127, 127}, "destination-out"},
                 Case{Blend::DestinationIn, {0, 0, 128, 128}, "destination-in"},
                 Case{Blend::Copy, {128, 0, 0, 128}, "copy"}}) {
    Image target = Image::New(4, 4);
    Fill(target, dst);
    DrawImage(target, solidImage(2, 2, src), {.Mode = c.mode});
    image::Picture got = ReadPixels(target);
    expectNear(got.At(1, 1), c.want, 1, c.name);
    EXPECT_EQ(got.At(3, 3), dst) << c.name << ": outside the source";
  }
}

TEST_F(GfxTest, ColorScaleAboveOneBrightensExactly) {
  auto bind = window_->Bind();
  struct Case {
    Color src, dst;
    ColorScale scale;
    Color want;
  };
  for (Case c : {
           Case{{100, 100, 100, 255}, {0, 0, 0, 255}, {1.08f, 1.08f, 1.08f, 1}, {108, 108, 108, 255}},
           Case{{100, 100, 100, 200},
                {50, 60, 70, 255},
                {1.08f, 1.08f, 1.08f, 1},
                {119, 121, 123, 255}},  // 108 + d * 55 / 255
           Case{{100, 50, 20, 255}, {0, 0, 0, 255}, {2.5f, 1, 0.5f, 1}, {250, 50, 10, 255}},
           Case{{100, 100, 100, 255}, {0, 0, 0, 255}, {0.5f, 0.5f, 0.5f, 0.5f}, {50, 50, 50, 255}},
       }) {
    Image target = Image::New(2, 2);
    Fill(target, c.dst);
    DrawImage(target, solidImage(2, 2, c.src), {.Scale = c.scale});
    expectNear(ReadPixels(target).At(0, 0), c.want, 2, "scale");
  }
}

// One row of grey levels read back after drawing `source` scaled horizontally.
std::vector<int> row(const Image& source, double scale, Filter filter, int width) {
  Image target = Image::New(width, 1);
  DrawImage(target, source, {.Geo = Matrix::Scaling(scale, 1), .Sampling = filter});
  image::Picture got = ReadPixels(target);
  std::vector<int> out(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) out[static_cast<size_t>(x)] = got.At(x, 0).R;
  return out;
}

TEST_F(GfxTest, FiltersSampleAsTheySay) {
  auto bind = window_->Bind();
  image::Picture p(2, 1);
  p.Set(0, 0, {0, 0, 0, 255});
  p.Set(1, 0, {255, 255, 255, 255});
  Image pair = Image::FromPicture(p);
  EXPECT_EQ(row(pair, 3.5, Filter::Nearest, 7), (std::vector<int>{0, 0, 0, 255, 255, 255, 255}));
  // Crisp: every texel keeps its width; only the seam between them is shaded.
  std::vector<int> crisp = row(pair, 3.5, Filter::Crisp, 7);
  EXPECT_EQ(crisp[0], 0);
  EXPECT_EQ(crisp[2], 0);
  EXPECT_NEAR(crisp[3], 128, 3);
  EXPECT_EQ(crisp[4], 255);
  EXPECT_EQ(crisp[6], 255);
  // Linear: a ramp over several pixels.
  std::vector<int> linear = row(pair, 3.5, Filter::Linear, 7);
  EXPECT_GT(linear[2], 10);
  EXPECT_LT(linear[4], 245);
  EXPECT_LT(linear[2], linear[3]);
  EXPECT_LT(linear[3], linear[4]);
  // Filters of draws still queued stay their own when the same texture is drawn again, onto
  // the same target, with another filter before anything is read back.
  Image both = Image::New(14, 1);
  DrawImage(both, pair, {.Geo = Matrix::Scaling(3.5, 1), .Sampling = Filter::Nearest});
  DrawImage(both, pair,
            {.Geo = Matrix::Scaling(3.5, 1).Then(Matrix::Translation(7, 0)), .Sampling = Filter::Linear});
  image::Picture n = ReadPixels(both);
  for (int x = 0; x < 7; ++x) EXPECT_TRUE(n.At(x, 0).R == 0 || n.At(x, 0).R == 255) << x;
  EXPECT_GT(n.At(9, 0).R, 10);
  // At a whole scale crisp is nearest.
  EXPECT_EQ(row(pair, 2, Filter::Crisp, 4), row(pair, 2, Filter::Nearest, 4));
}

TEST_F(GfxTest, SubImagesKeepTheirParentsCoordinates) {
  auto bind = window_->Bind();
  image::Picture p(4, 4);
  p.Fill({10, 10, 10, 255});
  p.Set(2, 2, {200, 0, 0, 255});
  Image sheet = Image::FromPicture(p);
  Image part = sheet.Sub({2, 2, 4, 4});
  EXPECT_EQ(part.Bounds(), (Rect{2, 2, 4, 4}));
  EXPECT_NE(part.Id(), sheet.Id());
  // As a source, its own top-left corner lands at the geometry's origin.
  Image target = Image::New(4, 4);
  DrawImage(target, part, {.Geo = Matrix::Translation(1, 0)});
  image::Picture got = ReadPixels(target);
  EXPECT_EQ(got.At(1, 0), (Color{200, 0, 0, 255}));
  EXPECT_EQ(got.At(0, 0), Color{});
  // As a target, drawing uses the parent's coordinates and stops at its bounds.
  Image canvas = Image::New(6, 6);
  Image window = canvas.Sub({2, 2, 4, 4});
  Fill(window, {0, 255, 0, 255});
  FillRect(window, 0, 0, 3, 3, {0, 0, 255, 255});
  image::Picture all = ReadPixels(canvas);
  EXPECT_EQ(all.At(1, 1), Color{});
  EXPECT_EQ(all.At(2, 2), (Color{0, 0, 255, 255}));
  EXPECT_EQ(all.At(3, 3), (Color{0, 255, 0, 255}));
  EXPECT_EQ(all.At(4, 4), Color{});
  EXPECT_EQ(ReadPixels(window).Bounds(), (Rect{2, 2, 4, 4}));
}

TEST_F(GfxTest, TrianglesTakeVertexColoursAndIndices) {
  auto bind = window_->Bind();
  Image target = Image::New(8, 8);
  const Vertex v[] = {
      {0, 0, 0, 0, 1, 0, 0, 1}, {8, 0, 0, 0, 1, 0, 0, 1}, {8, 8, 0, 0, 1, 0, 0, 1}, {0, 8, 0, 0, 1, 0, 0, 1}};
  const uint32_t upper[] = {0, 1, 2};
  DrawTriangles(target, v, upper, Image());
  image::Picture got = ReadPixels(target);
  EXPECT_EQ(got.At(6, 1), (Color{255, 0, 0, 255}));
  EXPECT_EQ(got.At(1, 6), Color{});
  // Textured, from a sub-rectangle of the source, brightened above 1.
  Image grey = solidImage(4, 4, {100, 100, 100, 255});
  const Vertex t[] = {{0, 0, 0, 0, 1.5f, 1.5f, 1.5f, 1},
                      {8, 0, 4, 0, 1.5f, 1.5f, 1.5f, 1},
                      {8, 8, 4, 4, 1.5f, 1.5f, 1.5f, 1},
                      {0, 8, 0, 4, 1.5f, 1.5f, 1.5f, 1}};
  const uint32_t quad[] = {0, 1, 2, 0, 2, 3};
  DrawTriangles(target, t, quad, grey);
  expectNear(ReadPixels(target).At(1, 6), {150, 150, 150, 255}, 2, "textured");
}

// The coverage worked out on the processor is the one FillPath draws, under a geometry and
// clipped as asked, and it needs no device.
TEST_F(GfxTest, CoverIsWhatFillPathDraws) {
  Path shape = Path::Circle(9, 8, 6);
  shape.MoveTo(14, 2);
  shape.QuadTo(30, 6, 20, 14);
  shape.LineTo(14, 12);
  shape.Close();
  const PathOptions options{.Geo = Matrix::Scaling(1.5, 1.25).Then(Matrix::Translation(0.3, 0.4))};
  const Coverage c = Cover(shape, {0, 0, 40, 24}, options);
  ASSERT_FALSE(c.Area.Empty());
  ASSERT_EQ(c.Alpha.size(), size_t(c.Area.Width()) * size_t(c.Area.Height()));
  image::Picture drawn;
  {
    auto bind = window_->Bind();
    Image target = Image::New(40, 24);
    FillPath(target, shape, {255, 255, 255, 255}, options);
    drawn = ReadPixels(target);
  }
  int partial = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = c.Area.Contains({x, y});
      const int covered =
          inside ? c.Alpha[size_t(y - c.Area.Y0) * size_t(c.Area.Width()) + size_t(x - c.Area.X0)] : 0;
      EXPECT_NEAR(covered, drawn.At(x, y).A, 1) << x << "," << y;
      partial += covered > 0 && covered < 255 ? 1 : 0;
    }
  }
  EXPECT_GT(partial, 30) << "anti-aliased edges";
  // A clip cuts the area; a path wholly outside it covers nothing.
  const Coverage clipped = Cover(shape, {0, 0, 12, 24}, options);
  EXPECT_LE(clipped.Area.X1, 12);
  EXPECT_TRUE(Cover(shape, {60, 60, 80, 80}, options).Alpha.empty());
}

TEST_F(GfxTest, PathsFillAndStrokeWithCoverage) {
  auto bind = window_->Bind();
  Image target = Image::New(32, 32);
  FillCircle(target, 16, 16, 10, {255, 255, 255, 255});
  image::Picture got = ReadPixels(target);
  EXPECT_EQ(got.At(16, 16).A, 255);
  EXPECT_EQ(got.At(1, 1).A, 0);
  // Anti-aliased: a ring of partly covered pixels along the edge, and only there.
  int partial = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const uint8_t a = got.At(x, y).A;
      if (a == 0 || a == 255) continue;
      ++partial;
      const double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
      EXPECT_NEAR(d, 10, 1.0) << x << "," << y;
    }
  }
  EXPECT_GT(partial, 40);
  FillCircle(target, 16, 16, 10, {255, 255, 255, 255}, false);

  Image crisp = Image::New(16, 16);
  FillRect(crisp, 2.3f, 2.6f, 4, 4, {255, 0, 0, 255});  // pixels 2..5 by 3..6
  image::Picture r = ReadPixels(crisp);
  EXPECT_EQ(r.At(2, 3).A, 255);
  EXPECT_EQ(r.At(5, 6).A, 255);
  EXPECT_EQ(r.At(6, 6).A, 0);
  EXPECT_EQ(r.At(2, 2).A, 0);

  Image lines = Image::New(16, 16);
  StrokeRect(lines, 2.5f, 2.5f, 10, 10, 1, {0, 255, 0, 255}, false);
  image::Picture l = ReadPixels(lines);
  EXPECT_EQ(l.At(2, 7).G, 255);   // left edge
  EXPECT_EQ(l.At(12, 7).G, 255);  // right edge
  EXPECT_EQ(l.At(7, 7).A, 0);     // inside stays empty

  // A path too long for the scan converter draws nothing and breaks nothing.
  Path huge;
  huge.MoveTo(0, 0);
  for (int i = 0; i < 40000; ++i) huge.LineTo(static_cast<float>(i % 16), static_cast<float>(i % 7));
  Image untouched = Image::New(16, 16);
  FillPath(untouched, huge, {255, 255, 255, 255});
  StrokePath(untouched, huge, Stroke{2}, {255, 255, 255, 255});
  EXPECT_EQ(ReadPixels(untouched).At(3, 3), Color{});

  // Lines of no length, alone or among others, draw nothing of their own and break nothing.
  for (const LineCap cap : {LineCap::Butt, LineCap::Round, LineCap::Square}) {
    Image dots = Image::New(16, 16);
    Path still;
    still.MoveTo(5, 5);
    still.LineTo(5, 5);
    still.MoveTo(9, 9);
    still.MoveTo(2, 12);
    still.LineTo(12, 12);
    still.LineTo(12, 12);
    StrokePath(dots, still, Stroke{2, cap}, {255, 255, 255, 255});
    StrokeLine(dots, 3, 3, 3, 3, 2, {255, 255, 255, 255});
    const image::Picture d = ReadPixels(dots);
    EXPECT_EQ(d.At(7, 12).A, 255) << static_cast<int>(cap);
    EXPECT_EQ(d.At(9, 9).A, 0) << static_cast<int>(cap);
  }

  // Destination-in with an anti-aliased rounded rectangle cuts corners round.
  Image card = solidImage(20, 20, {255, 255, 255, 255});
  FillPath(card, Path::RoundedRect(0, 0, 20, 20, 8), {255, 255, 255, 255}, {.Mode = Blend::DestinationIn});
  image::Picture c = ReadPixels(card);
  EXPECT_EQ(c.At(0, 0).A, 0);
  EXPECT_EQ(c.At(10, 10).A, 255);
  EXPECT_EQ(c.At(10, 0).A, 255);
}

TEST_F(GfxTest, TextIsDrawnInsideItsLineBox) {
  auto bind = window_->Bind();
  auto faces = font::LoadBuiltin();
  ASSERT_TRUE(faces.has_value());
  font::Face face{faces->Text, 20, 700};
  Image target = Image::New(120, 40);
  DrawText(target, "Hola", face, {255, 255, 255, 255}, {.Geo = Matrix::Translation(10, 5)});
  image::Picture got = ReadPixels(target);
  const int width = static_cast<int>(font::Measure(face, "Hola"));
  int inked = 0, outside = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      if (got.At(x, y).A == 0) continue;
      const bool inside = x >= 10 && x <= 10 + width + 1 && y >= 5 && y < 5 + 26;
      (inside ? inked : outside)++;
    }
  }
  EXPECT_GT(inked, 60);
  EXPECT_EQ(outside, 0);
  // A geometry that shrinks and enlarges again (as a lens does, with rounding noise: 1/49 * 49
  // is not 1) draws the same glyphs as a plain move: snapped to pixels, not blurred.
  Image lensed = Image::New(120, 40);
  Image plain = Image::New(120, 40);
  DrawText(plain, "Hola", face, {255, 255, 255, 255}, {.Geo = Matrix::Translation(10, 5)});
  const Matrix noisy =
      Matrix::Scaling(1 / 49.0, 1 / 49.0).Then(Matrix::Scaling(49, 49)).Then(Matrix::Translation(10, 5));
  ASSERT_NE(noisy.A, 1);
  DrawText(lensed, "Hola", face, {255, 255, 255, 255}, {.Geo = noisy});
  image::Picture a = ReadPixels(plain), b = ReadPixels(lensed);
  int differ = 0, drawn = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      differ += a.At(x, y) != b.At(x, y);
      drawn += a.At(x, y).A > 0;
    }
  }
  EXPECT_GT(drawn, 60);
  EXPECT_EQ(differ, 0);
  // Centred text is centred on x = 0 of text space.
  Image centred = Image::New(120, 40);
  DrawText(centred, "Hola", face, {255, 255, 255, 255},
           {.Geo = Matrix::Translation(60, 5), .Primary = Align::Center});
  image::Picture c = ReadPixels(centred);
  int left = 120, right = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x)
      if (c.At(x, y).A > 0) left = std::min(left, x), right = std::max(right, x);
  EXPECT_NEAR((left + right) / 2.0, 60, 3);
}

// A line written on a fresh image, read back.
image::Picture writtenLine(std::string_view text, const font::Face& face) {
  Image target = Image::New(120, 40);
  DrawText(target, text, face, {255, 255, 255, 255}, {.Geo = Matrix::Translation(4, 5)});
  return ReadPixels(target);
}

int differingPixels(const image::Picture& a, const image::Picture& b) {
  int differ = 0;
  for (int y = a.Bounds().Y0; y < a.Bounds().Y1; ++y) {
    for (int x = a.Bounds().X0; x < a.Bounds().X1; ++x) differ += a.At(x, y) != b.At(x, y);
  }
  return differ;
}

// Draws the alphabet at sizes from `first` to `last` (in steps of `step`) while `more` holds.
void writeAlphabets(const font::Typefaces& faces, int first, int last, int step, auto more) {
  Image scratch = Image::New(8, 8);
  for (int size = first; size <= last && more(); size += step) {
    DrawText(scratch, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", font::Face{faces.Text, double(size), 400},
             {255, 255, 255, 255});
  }
}

// Before the test below, which fills the glyph atlas to its largest.
TEST_F(GfxTest, AtlasesGrowAndKeepWhatTheyHeld) {
  auto bind = window_->Bind();
  Device& device = *Device::Current();
  auto faces = font::LoadBuiltin();
  ASSERT_TRUE(faces.has_value());
  const font::Face face{faces->Text, 17, 400};
  const image::Picture before = writtenLine("Ñandú ¡sí!", face);
  const int height = device.GlyphAtlasHeight();
  writeAlphabets(*faces, 40, 100, 5, [&] { return device.GlyphAtlasHeight() < 2 * height; });
  ASSERT_GT(device.GlyphAtlasHeight(), height);
  // The glyphs placed before the atlas grew.
  EXPECT_EQ(differingPixels(before, writtenLine("Ñandú ¡sí!", face)), 0);

  // Masks of one frame past the first height: those placed before the atlas grew still draw.
  std::vector<Image> discs;
  for (int i = 0; i < 30; ++i) {
    discs.push_back(Image::New(210, 210));
    FillCircle(discs.back(), 105, 105, 100, {255, 255, 255, 255});
  }
  for (size_t i = 0; i < discs.size(); ++i) {
    const image::Picture got = ReadPixels(discs[i]);
    EXPECT_EQ(got.At(105, 105).A, 255) << i;
    EXPECT_EQ(got.At(105, 8).A, 255) << i;
    EXPECT_EQ(got.At(4, 4).A, 0) << i;
    EXPECT_EQ(got.At(208, 105).A, 0) << i;
  }
}

// A picture of a few large shapes, drawn once, leaves the mask atlas as small as it started.
TEST(GfxMasks, TallMasksTakeTexturesOfTheirOwnAndTheAtlasStaysSmall) {
  auto window = Window::Open({.Width = 64, .Height = 64, .Hidden = true, .VSync = false, .Offscreen = true});
  ASSERT_TRUE(window.has_value()) << window.error().Text();
  auto bind = (*window)->Bind();
  Device& device = *Device::Current();
  const int first = device.MaskAtlasHeight();
  Image picture = Image::New(900, 700);
  FillCircle(picture, 300, 350, 300, {255, 0, 0, 255});
  FillCircle(picture, 40, 40, 20, {0, 255, 0, 255});  // a small one goes into the atlas
  FillCircle(picture, 650, 350, 240, {0, 0, 255, 255});
  const image::Picture got = ReadPixels(picture);
  EXPECT_EQ(got.At(300, 350), (Color{255, 0, 0, 255}));
  EXPECT_EQ(got.At(300, 60), (Color{255, 0, 0, 255}));
  EXPECT_EQ(got.At(40, 40), (Color{0, 255, 0, 255}));
  EXPECT_EQ(got.At(650, 350), (Color{0, 0, 255, 255}));
  EXPECT_EQ(got.At(650, 120), (Color{0, 0, 255, 255}));
  EXPECT_EQ(got.At(890, 690).A, 0);
  EXPECT_EQ(got.At(300, 30).A, 0);
  EXPECT_EQ(device.MaskAtlasHeight(), first);
}

int mostDifference(const image::Picture& a, const image::Picture& b) {
  int most = 0;
  for (int y = a.Bounds().Y0; y < a.Bounds().Y1; ++y) {
    for (int x = a.Bounds().X0; x < a.Bounds().X1; ++x) {
      const Color p = a.At(x, y), q = b.At(x, y);
      most = std::max(
          {most, std::abs(p.R - q.R), std::abs(p.G - q.G), std::abs(p.B - q.B), std::abs(p.A - q.A)});
    }
  }
  return most;
}

// A whole picture drawn crisp at a scale that is not whole comes from a copy at its drawn size,
// made a block at a time: its pixels are those of the enlarged copy, which its two halves (parts
// of it) are still drawn from, at any fraction of a pixel and across the blocks' seams.
TEST_F(GfxTest, AWholePictureDrawnCrispMatchesItsHalvesFromTheEnlargedCopy) {
  // Wide enough for a block seam across and one down at every factor drawn.
  constexpr int kW = 700, kH = 170;
  image::Picture p(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const auto a = uint8_t((x * 7 + y * 3) % 5 == 0 ? 0 : 255);
      p.Set(x, y,
            {uint8_t((x * 37 + y * 11) % 256 * a / 255), uint8_t((x * y + 5 * y) % 256 * a / 255),
             uint8_t((x ^ y) * 3 % 256 * a / 255), a});
    }
  }
  struct Row {
    double scale, x, y;
  };
  for (const Row row : {Row{1.5, 0, 0}, Row{1.2, 0.3, 0.7}, Row{2.5, 4.5, 0.25}, Row{1.25, 0.6, 0.1}}) {
    SCOPED_TRACE(::testing::Message() << "at " << row.scale << " from (" << row.x << ", " << row.y << ")");
    auto bind = window_->Bind();
    Image picture = Image::FromPicture(p);
    const int w = int(std::ceil(kW * row.scale + row.x)) + 2, h = int(std::ceil(kH * row.scale + row.y)) + 2;
    const Matrix at = Matrix::Scaling(row.scale, row.scale).Then(Matrix::Translation(row.x, row.y));
    // Drawn first after a change it goes straight onto the target; drawn again unchanged, from
    // its copy. Both show the same pixels, but for a rounding step where the two targets' sizes
    // place a texel's sampling point differently.
    const auto compare = [&] {
      Image whole = Image::New(w, h), again = Image::New(w, h), halves = Image::New(w, h);
      DrawImage(whole, picture, {.Geo = at, .Sampling = Filter::Crisp});
      ASSERT_EQ(picture.Rep()->root->scaled.size(), 1u);
      EXPECT_EQ(picture.Rep()->root->scaled[0].texture, nullptr);
      DrawImage(again, picture, {.Geo = at, .Sampling = Filter::Crisp});
      EXPECT_NE(picture.Rep()->root->scaled[0].texture, nullptr);
      DrawImage(halves, picture.Sub({0, 0, kW / 2, kH}), {.Geo = at, .Sampling = Filter::Crisp});
      DrawImage(halves, picture.Sub({kW / 2, 0, kW, kH}),
                {.Geo = Matrix::Translation(kW / 2, 0).Then(at), .Sampling = Filter::Crisp});
      EXPECT_EQ(picture.Rep()->root->enlarged.size(), 1u);
      EXPECT_EQ(picture.Rep()->root->scaled.size(), 1u);
      const image::Picture shown = ReadPixels(whole);
      EXPECT_LE(mostDifference(shown, ReadPixels(halves)), 1);
      EXPECT_LE(mostDifference(shown, ReadPixels(again)), 1);
    };
    compare();
    // Drawn onto, it is copied again into the same copy, over what that held.
    Image top = picture.Sub({0, 0, kW, kH / 3});
    Clear(top);
    FillRect(picture, kW / 3.0f, kH / 2.0f, kW * 2 / 3.0f, kH / 2.0f, {40, 0, 90, 160});
    compare();
  }
}

// A picture drawn onto in every frame and then drawn whole crisp (a world view) costs no texture
// at its drawn size; once it stays as it is, it gets one, and loses it again when it changes.
TEST_F(GfxTest, APictureDrawnAnewEachFrameKeepsNoCopyAtItsDrawnSize) {
  Image view = solidImage(40, 30, {30, 60, 90, 255});
  const auto copies = [&] {
    auto bind = window_->Bind();
    return std::ranges::count(LiveTextures(), TextureSize{60, 45});
  };
  const auto frame = [&](bool change) {
    auto bind = window_->Bind();
    if (change) FillRect(view, 3, 4, 5, 6, {200, 10, 10, 255});
    Image screen = Image::New(64, 48);
    DrawImage(screen, view, {.Geo = Matrix::Scaling(1.5, 1.5), .Sampling = Filter::Crisp});
    return ReadPixels(screen);
  };
  const image::Picture first = frame(true);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(differingPixels(frame(true), first), 0);
    EXPECT_EQ(copies(), 0) << "after changed frame " << i;
  }
  EXPECT_EQ(differingPixels(frame(false), first), 0);
  EXPECT_EQ(copies(), 1);
  EXPECT_EQ(differingPixels(frame(false), first), 0);
  EXPECT_EQ(copies(), 1);
  EXPECT_EQ(differingPixels(frame(true), first), 0);
  EXPECT_EQ(copies(), 0);
}

// A picture that can be had again from its source and is drawn whole crisp, unchanged, at a
// scale that is not whole (an interface backdrop) lets its own texture go once its copy at that
// size is current; drawn at another size (the window resized) or read, it is made again from the
// source with the same pixels.
TEST_F(GfxTest, APictureWithASourceDrawnOnlyFromItsCopyLetsItsOwnTextureGo) {
  image::Picture p(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) p.Set(x, y, {uint8_t(6 * x), uint8_t(8 * y), uint8_t(3 * (x ^ y)), 255});
  Image picture = Image::FromPicture(p);
  int asked = 0;
  SetSource(picture, [&]() -> std::optional<image::Picture> {
    ++asked;
    return p;
  });
  const auto drawn = [](const Image& from, double scale) {
    Image shown = Image::New(int(std::ceil(40 * scale)) + 2, int(std::ceil(30 * scale)) + 2);
    DrawImage(shown, from, {.Geo = Matrix::Scaling(scale, scale), .Sampling = Filter::Crisp});
    return ReadPixels(shown);
  };
  const auto own = [] { return std::ranges::count(LiveTextures(), TextureSize{40, 30}); };
  image::Picture first;
  for (int frame = 0; frame < 70; ++frame) {
    auto bind = window_->Bind();
    first = drawn(picture, 1.5);
  }
  {
    auto bind = window_->Bind();
    EXPECT_EQ(own(), 0) << "still holds a texture of its own size";
    EXPECT_EQ(differingPixels(drawn(picture, 1.5), first), 0);
    EXPECT_EQ(asked, 0);
  }
  {
    auto bind = window_->Bind();
    const Image plain = Image::FromPicture(p);
    EXPECT_EQ(differingPixels(drawn(picture, 1.25), drawn(plain, 1.25)), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(differingPixels(ReadPixels(picture), p), 0);
    EXPECT_EQ(differingPixels(drawn(picture, 1.5), first), 0);
  }
  // Made again, it lets it go again.
  for (int frame = 0; frame < 70; ++frame) {
    auto bind = window_->Bind();
    drawn(picture, 1.5);
  }
  {
    auto bind = window_->Bind();
    EXPECT_EQ(own(), 0) << "made again, it keeps its texture";
    EXPECT_EQ(differingPixels(ReadPixels(picture), p), 0);
    EXPECT_EQ(asked, 2);
  }
  // Drawn onto, it is no longer its source's picture and keeps its texture.
  {
    auto bind = window_->Bind();
    FillRect(picture, 0, 0, 4, 4, {255, 255, 255, 255});
  }
  for (int frame = 0; frame < 70; ++frame) {
    auto bind = window_->Bind();
    drawn(picture, 1.5);
  }
  auto bind = window_->Bind();
  EXPECT_EQ(ReadPixels(picture).At(1, 1), (Color{255, 255, 255, 255}));
  EXPECT_EQ(asked, 2);
}

// A picture drawn only enlarged (a part of it, as of a sheet, crisp at 1.5) for a while lets its
// own texture go; drawn any other way, read, or drawn onto, it is the same picture.
TEST_F(GfxTest, APictureDrawnOnlyEnlargedKeepsItsPixels) {
  image::Picture p(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) p.Set(x, y, {uint8_t(40 * x), uint8_t(80 * y), uint8_t(7 + x * y), 255});
  Image picture = Image::FromPicture(p);
  const auto crisp = [&] {
    Image shown = Image::New(8, 5);
    DrawImage(shown, picture.Sub({0, 0, 4, 3}),
              {.Geo = Matrix::Scaling(1.5, 1.5), .Sampling = Filter::Crisp});
    return ReadPixels(shown);
  };
  image::Picture first;
  for (int frame = 0; frame < 70; ++frame) {
    auto bind = window_->Bind();
    first = crisp();
  }
  {
    auto bind = window_->Bind();
    ASSERT_EQ(picture.Rep()->root->texture, nullptr) << "still holds a texture of its own size";
    EXPECT_EQ(differingPixels(crisp(), first), 0);
  }
  {
    auto bind = window_->Bind();
    EXPECT_EQ(differingPixels(ReadPixels(picture), p), 0);
    Image copy = Image::New(5, 3);
    DrawImage(copy, picture);
    EXPECT_EQ(differingPixels(ReadPixels(copy), p), 0);
  }
  // A picture drawn both ways every frame keeps its texture.
  const Image both = Image::FromPicture(p);
  for (int frame = 0; frame < 70; ++frame) {
    auto bind = window_->Bind();
    if (frame > 0) {
      ASSERT_NE(both.Rep()->root->texture, nullptr) << "dropped after frame " << frame;
    }
    Image shown = Image::New(8, 5), copy = Image::New(5, 3);
    DrawImage(shown, both.Sub({0, 0, 4, 3}), {.Geo = Matrix::Scaling(1.5, 1.5), .Sampling = Filter::Crisp});
    DrawImage(copy, both);
  }
  auto bind = window_->Bind();
  FillRect(picture, 0, 0, 1, 1, {255, 255, 255, 255});
  p.Set(0, 0, {255, 255, 255, 255});
  EXPECT_EQ(differingPixels(ReadPixels(picture), p), 0);
  EXPECT_EQ(crisp().At(0, 0), (Color{255, 255, 255, 255}));
}

// The mask atlas grows for a busy frame and gives the room back once frames stay small.
TEST(GfxMasks, AGrownMaskAtlasShrinksWhenFramesNeedLess) {
  auto window = Window::Open({.Width = 64, .Height = 64, .Hidden = true, .VSync = false, .Offscreen = true});
  ASSERT_TRUE(window.has_value()) << window.error().Text();
  const auto discs = [&](int count) {
    auto bind = (*window)->Bind();
    std::vector<Image> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(Image::New(210, 210));
      FillCircle(out.back(), 105, 105, 100, {255, 255, 255, 255});
    }
    return std::pair{Device::Current()->MaskAtlasHeight(),
                     out.empty() ? image::Picture() : ReadPixels(out.back())};
  };
  const int first = discs(1).first;
  const int grown = discs(30).first;
  ASSERT_GT(grown, first);
  for (int frame = 0; frame < 120; ++frame) discs(1);
  EXPECT_EQ(discs(1).first, grown / 2) << "after 120 quiet frames";
  for (int frame = 0; frame < 600; ++frame) discs(1);
  const auto [height, last] = discs(1);
  EXPECT_EQ(height, first);
  EXPECT_EQ(last.At(105, 105).A, 255);
  EXPECT_EQ(last.At(105, 8).A, 255);
  EXPECT_EQ(last.At(4, 4).A, 0);
  // A busy frame after the shrinking still draws every mask.
  auto bind = (*window)->Bind();
  std::vector<Image> many;
  for (int i = 0; i < 30; ++i) {
    many.push_back(Image::New(210, 210));
    FillCircle(many.back(), 105, 105, 100, {255, 255, 255, 255});
  }
  for (size_t i = 0; i < many.size(); ++i) EXPECT_EQ(ReadPixels(many[i]).At(105, 8).A, 255) << i;
}

// Frames that fill no path let the atlas go altogether; the next mask makes it again.
TEST(GfxMasks, TheMaskAtlasGoesWhileNoFrameNeedsIt) {
  auto window = Window::Open({.Width = 64, .Height = 64, .Hidden = true, .VSync = false, .Offscreen = true});
  ASSERT_TRUE(window.has_value()) << window.error().Text();
  const auto disc = [&] {
    auto bind = (*window)->Bind();
    Image out = Image::New(40, 40);
    FillCircle(out, 20, 20, 15, {255, 255, 255, 255});
    return ReadPixels(out);
  };
  const auto plain = [&] {
    auto bind = (*window)->Bind();
    Image out = Image::New(40, 40);
    FillRect(out, 0, 0, 40, 40, {0, 0, 255, 255});
  };
  (void)disc();
  for (int frame = 0; frame < 60; ++frame) plain();
  {
    auto bind = (*window)->Bind();
    EXPECT_TRUE(Device::Current()->HoldsMaskAtlas()) << "kept through a short pause";
  }
  (void)disc();
  for (int frame = 0; frame < 120; ++frame) plain();
  {
    auto bind = (*window)->Bind();
    EXPECT_FALSE(Device::Current()->HoldsMaskAtlas()) << "after 120 frames without a mask";
  }
  const image::Picture again = disc();
  EXPECT_EQ(again.At(20, 20).A, 255);
  EXPECT_EQ(again.At(20, 7).A, 255);
  EXPECT_EQ(again.At(2, 2).A, 0);
}

// When the glyph atlas is full it starts again: glyphs found before must be placed anew, not
// read from where other glyphs now lie.
TEST_F(GfxTest, TextAfterTheGlyphAtlasStartsAgainLooksTheSame) {
  auto bind = window_->Bind();
  auto faces = font::LoadBuiltin();
  ASSERT_TRUE(faces.has_value());
  const font::Face face{faces->Text, 20, 700};
  const image::Picture before = writtenLine("Hola ¿qué?", face);
  writeAlphabets(*faces, 150, 400, 10, [] { return true; });
  EXPECT_EQ(differingPixels(before, writtenLine("Hola ¿qué?", face)), 0);
}

TEST_F(GfxTest, SpritesOfOneSheetShareOneBatch) {
  auto bind = window_->Bind();
  image::Picture p(64, 64);
  p.Fill({255, 255, 255, 255});
  Image sheet = Image::FromPicture(p), other = Image::FromPicture(p);
  Image target = Image::New(256, 256);
  ReadPixels(target);  // sends what came before
  const DrawStats before = Stats();
  for (int i = 0; i < 5000; ++i) {
    Image part = sheet.Sub(Rect::Sized(i % 32, i % 16, 32, 32));
    DrawImage(target, part, {.Geo = Matrix::Translation(i % 200, i % 180)});
  }
  ReadPixels(target);
  EXPECT_EQ(Stats().Batches - before.Batches, 1u);
  EXPECT_EQ(Stats().Triangles - before.Triangles, 10000u);
  // Alternating sheets, or blends, must break batches to keep the drawing order.
  const DrawStats mid = Stats();
  for (int i = 0; i < 10; ++i) {
    DrawImage(target, i % 2 ? sheet : other);
    DrawImage(target, sheet, {.Mode = Blend::Additive});
  }
  ReadPixels(target);
  EXPECT_EQ(Stats().Batches - mid.Batches, 20u);
}

// A 4 by 4 sheet: its top-left quarter one colour, its right half another.
Image quarterSheet(Color topLeft, Color right) {
  image::Picture p(4, 4);
  p.Fill({0, 0, 2, 2}, topLeft);
  p.Fill({2, 0, 4, 4}, right);
  return Image::FromPicture(p);
}

void expectSamePixels(const Image& got, const Image& want, const std::string& what) {
  const image::Picture g = ReadPixels(got), w = ReadPixels(want);
  ASSERT_EQ(g.Bounds(), w.Bounds()) << what;
  for (int y = g.Bounds().Y0; y < g.Bounds().Y1; ++y) {
    for (int x = g.Bounds().X0; x < g.Bounds().X1; ++x)
      ASSERT_EQ(g.At(x, y), w.At(x, y)) << what << " at " << x << "," << y;
  }
}

// A held frame that differs from the last one sent in a few places is sent there alone, and the
// target then holds what the whole frame draws; a frame that cannot be compared so goes whole.
TEST_F(GfxTest, AFrameChangedInPlacesIsSentThereAndLooksWhole) {
  auto bind = window_->Bind();
  Device& dev = *Device::Current();
  // Wider than the screen, so that it covers the screen when it moves a pixel left.
  image::Picture pattern(164, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 164; ++x) pattern.Set(x, y, {uint8_t(x), uint8_t(2 * y), uint8_t(x + y), 255});
  }
  const Image background = Image::FromPicture(pattern);
  const Image red = solidImage(6, 6, {160, 30, 30, 160}), green = solidImage(6, 6, {20, 140, 20, 200});
  Image layer = Image::New(8, 8);
  struct Scene {
    int x = 10, y = 12;  // the moving sprite
    int farX = 130;      // a second moving sprite, far from the first
    const Image* picture = nullptr;
    float fade = 1;
    bool extra = false;  // one more sprite, a batch more
    int shift = 0;       // the background's offset
    bool layer = false;  // a picture drawn anew on the way
  };
  const auto draw = [&](Image& target, const Scene& s) {
    DrawImage(target, background, {.Geo = Matrix::Translation(s.shift, 0), .Mode = Blend::Copy});
    DrawImage(target, *s.picture,
              {.Geo = Matrix::Translation(s.x, s.y), .Scale = {s.fade, s.fade, s.fade, s.fade}});
    Image band = target.Sub({40, 90, 60, 100});
    Fill(band, {0, 0, 80, 200});
    DrawImage(target, red, {.Geo = Matrix::Translation(s.farX, 100)});
    if (s.extra) DrawImage(target, green, {.Geo = Matrix::Translation(70, 20), .Mode = Blend::Additive});
    if (s.layer) {
      Clear(layer);
      DrawImage(layer, red);
      DrawImage(target, layer, {.Geo = Matrix::Translation(90, 60)});
    }
  };
  struct Case {
    const char* what;
    Scene before, after;
    bool within;
    size_t places;  // rectangles it was sent within
  } cases[] = {
      {"a sprite moves", {.picture = &red}, {.x = 17, .y = 14, .picture = &red}, true, 1},
      {"a sprite leaps to a tile further on", {.picture = &red}, {.x = 70, .picture = &red}, true, 2},
      {"two sprites move apart", {.picture = &red}, {.x = 14, .farX = 126, .picture = &red}, true, 2},
      {"a sprite fades", {.picture = &red}, {.picture = &red, .fade = 0.5f}, true, 1},
      {"a sprite changes picture", {.picture = &red}, {.x = 12, .picture = &green}, true, 1},
      {"a sprite comes", {.picture = &red}, {.picture = &red, .extra = true}, false, 0},
      {"the background moves", {.picture = &red}, {.picture = &red, .shift = -1}, false, 0},
      {"a layer drawn on the way",
       {.picture = &red, .layer = true},
       {.x = 11, .picture = &red, .layer = true},
       false,
       0},
  };
  Image screen = Image::New(160, 128);
  // Every picture has its texture before the frames: a texture made within one sends it whole.
  for (const Image* picture : {&background, &red, &green}) DrawImage(screen, *picture);
  const auto frame = [&](const Scene& scene) {
    dev.HoldFrame();
    draw(screen, scene);
    const bool shown = dev.SendFrame(false);
    dev.EndFrame();
    return shown;
  };
  for (const Case& c : cases) {
    // The read of the last case's pixels touched the GPU: the first frame goes whole.
    const uint64_t start = dev.FramesSentWithin();
    EXPECT_TRUE(frame(c.before)) << c.what;
    EXPECT_TRUE(frame(c.after)) << c.what;
    EXPECT_EQ(dev.FramesSentWithin() - start, c.within ? 1u : 0u) << c.what;
    if (c.within) {
      EXPECT_EQ(dev.LastChanges().size(), c.places) << c.what;
      int area = 0;
      for (const Rect& r : dev.LastChanges()) area += r.Width() * r.Height();
      EXPECT_LE(area, 160 * 128 / 4) << c.what;
      // The same frame again is a repeat; the one before it, once more, is sent within again.
      EXPECT_FALSE(frame(c.after)) << c.what;
      EXPECT_TRUE(frame(c.before)) << c.what;
      EXPECT_EQ(dev.FramesSentWithin() - start, 2u) << c.what;
      EXPECT_TRUE(frame(c.after)) << c.what;
      EXPECT_EQ(dev.FramesSentWithin() - start, 3u) << c.what;
    }
    Image want = Image::New(160, 128);
    draw(want, c.after);
    expectSamePixels(screen, want, c.what);
  }
}

// A run of quads draws what DrawTriangles draws from the same vertices: colours above 1 brighten,
// and the crisp filter judges the enlargement by the first quad.
TEST_F(GfxTest, QuadRunsDrawAsTrianglesDo) {
  auto bind = window_->Bind();
  const Image sheet = quarterSheet({100, 100, 100, 255}, {0, 90, 0, 255});
  const auto quad = [](float x, float y, float size, float colour) {
    const auto at = [&](float dx, float dy, float sx, float sy) {
      return Vertex{x + dx * size, y + dy * size, sx, sy, colour, colour, colour, 1};
    };
    return std::array<Vertex, 4>{at(0, 0, 0, 0), at(0, 1, 0, 4), at(1, 1, 4, 4), at(1, 0, 4, 0)};
  };
  struct Case {
    const char* name;
    Filter sampling;
    std::array<Vertex, 4> first, second;
    Color topLeft;  // of the first quad
  };
  for (const Case& c :
       {Case{"brightened", Filter::Nearest, quad(0, 0, 8, 2.5f), quad(10, 2, 8, 0.5f), {250, 250, 250, 255}},
        Case{"crisp at 1.5", Filter::Crisp, quad(1, 1, 6, 1), quad(9, 9, 6, 0.8f), {100, 100, 100, 255}}}) {
    Image byRun = Image::New(20, 20), byTriangles = Image::New(20, 20);
    QuadRun run(byRun, sheet, Blend::SourceOver, c.sampling);
    run.Add(c.first);
    run.Add(c.second);
    std::vector<Vertex> both(c.first.begin(), c.first.end());
    both.insert(both.end(), c.second.begin(), c.second.end());
    const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    DrawTriangles(byTriangles, both, indices, sheet, {.Sampling = c.sampling});
    expectSamePixels(byRun, byTriangles, c.name);
    EXPECT_EQ(ReadPixels(byRun).At(1, 1), c.topLeft) << c.name;
  }
}

// An upright quad with its colours in bytes draws what Add draws for the same corners: per-corner
// colours, and the enlargement judged by the first quad (crisp at 1.5x takes the enlarged copy).
TEST_F(GfxTest, UprightQuadsDrawAsTheirCornersDo) {
  auto bind = window_->Bind();
  const Image sheet = quarterSheet({200, 100, 50, 255}, {0, 90, 0, 128});
  const std::array<ColorScale, 4> tints = {ColorScale{1, 0.5f, 0.25f, 1}, ColorScale::Uniform(0.6f),
                                           ColorScale{0.2f, 1, 1, 1}, ColorScale::Uniform(1)};
  for (const Filter sampling : {Filter::Nearest, Filter::Crisp}) {
    Image byCorners = Image::New(20, 20), upright = Image::New(20, 20);
    QuadRun cornerRun(byCorners, sheet, Blend::Additive, sampling);
    QuadRun uprightRun(upright, sheet, Blend::Additive, sampling);
    for (const auto& [x, y, size] : {std::tuple{1.f, 1.f, 6.f}, std::tuple{9.5f, 8.f, 9.f}}) {
      const Rect from{0, 0, 4, 4};
      std::array<Vertex, 4> corners = {
          Vertex{x, y, 0, 0}, {x, y + size, 0, 4}, {x + size, y + size, 4, 4}, {x + size, y, 4, 0}};
      std::array<ColorBytes, 4> bytes;
      for (size_t i = 0; i < 4; ++i) {
        const ColorScale& k = tints[i];
        corners[i].R = k.R, corners[i].G = k.G, corners[i].B = k.B, corners[i].A = k.A;
        bytes[i] = ColorBytes::Of(k.R, k.G, k.B, k.A);
      }
      cornerRun.Add(corners);
      uprightRun.AddUpright(x, y, x + size, y + size, from, bytes);
    }
    expectSamePixels(upright, byCorners, sampling == Filter::Crisp ? "crisp" : "nearest");
    EXPECT_NE(ReadPixels(upright).At(2, 2), (Color{}));  // something was drawn
  }
}

TEST_F(GfxTest, ImagesMadeAndDroppedOnOtherThreads) {
  auto bind = window_->Bind();
  Image made;
  std::thread([&] { made = solidImage(3, 3, {0, 0, 200, 255}); }).join();
  Image target = Image::New(3, 3);
  DrawImage(target, made);
  EXPECT_EQ(ReadPixels(target).At(1, 1), (Color{0, 0, 200, 255}));
  std::thread([m = std::move(made)]() mutable { m = Image(); }).join();
  DrawImage(target, solidImage(3, 3, {9, 9, 9, 255}));  // the loop goes on after the drop
  EXPECT_EQ(ReadPixels(target).At(0, 0), (Color{9, 9, 9, 255}));
}

TEST_F(GfxTest, ImagesMayBeDroppedWithTheirDrawsStillQueued) {
  const Image red = solidImage(4, 4, {200, 0, 0, 255});
  Image kept;
  {
    auto bind = window_->Bind();
    {
      Image dropped = Image::New(4, 4);
      DrawImage(dropped, red);  // queued, not yet sent, when the image goes
    }
    // The next image may take the dropped one's place in memory: its draws are its own.
    kept = Image::New(4, 4);
    DrawImage(kept, red);
  }  // the frame ends and sends what is queued
  auto bind = window_->Bind();
  EXPECT_EQ(ReadPixels(kept).At(1, 1), (Color{200, 0, 0, 255}));
}

// A software GL driver holds textures in the process's heap. Each image here is drawn onto once
// and dropped at the end of its frame; sizes differ, as pictures' sizes do, so that a driver
// that kept the last texture of each size would keep them all.
TEST_F(GfxTest, DroppedImagesGiveTheirMemoryBack) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const auto heap = [] {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
  };
  constexpr int kSide = 512;
  constexpr int64_t kOne = int64_t{kSide} * kSide * 4;
  {
    auto bind = window_->Bind();  // the device's own first allocations
    Image warm = Image::New(8, 8);
    Fill(warm, {1, 2, 3, 255});
  }
  const int64_t before = heap();
  for (int i = 0; i < 16; ++i) {
    auto bind = window_->Bind();
    Image picture = Image::New(kSide, kSide + i);
    Fill(picture, {10, 20, 30, 255});
    EXPECT_EQ(ReadPixels(picture).At(1, 1), (Color{10, 20, 30, 255}));
  }
  {
    auto bind = window_->Bind();
    Image other = Image::New(8, 8);
    Fill(other, {1, 2, 3, 255});
  }
  EXPECT_LT(heap() - before, 4 * kOne) << "of 16 images of " << kOne << " bytes";
#else
  GTEST_SKIP() << "no heap figures from this allocator";
#endif
}

}  // namespace
}  // namespace tarvik::gfx
