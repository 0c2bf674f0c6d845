/*
 * Draws a shadowed text and a button off screen, reads the pixels back and checks where they fall
 * and in which colour. Both tests bind the test window first, then make an image, draw on it and
 * read it. The text test draws the same words again without a shadow and measures the first
 * picture against the second; the button test measures against the rectangle it passed in. inkOf
 * reduces a picture to the box round its matching pixels.
 */
#include "ui/widgets/text.h"

#include <gtest/gtest.h>

#include "game/render/pens.h"
#include "platform/font/builtin.h"
#include "platform/gfx/test_window.h"

namespace tarvik::widgets {
namespace {

using gfx::Color;
using gfx::Image;
using gfx::Rect;

constexpr Color kWhite{255, 255, 255, 255};

class WidgetDrawing : public gfx::testing::GfxTest {
 protected:
  Sans sans_ = font::LoadBuiltin().value().Text;
};

// The smallest rectangle of the pixels that pass the test.
template <class Test>
Rect inkOf(const image::Picture& p, Test test) {
  // The box starts inside out, so the first passing pixel sets all four edges. X1 and Y1 lie one
  // past the last pixel; with no passing pixel the box stays inside out.
  Rect ink{p.Width(), p.Height(), 0, 0};
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) {
      if (test(p.At(x, y)))
        ink = {std::min(ink.X0, x), std::min(ink.Y0, y), std::max(ink.X1, x + 1), std::max(ink.Y1, y + 1)};
    }
  }
  return ink;
}

TEST_F(WidgetDrawing, TextHasABlackShadowOneLogicalPixelBelowAndRight) {
  const auto bind = window_->Bind();
  const auto ink = [](Color c) { return c.A > 0; };
  for (double scale : {1.0, 2.0}) {
    const Image written = Image::New(int(120 * scale), int(40 * scale));
    Write(render::Canvas::Screen(written, scale), sans_, "Hola", 60, 8, kWhite, gfx::Align::Center, 16);
    // The same text without a shadow, for comparison.
    const Image plain = Image::New(int(120 * scale), int(40 * scale));
    gfx::TextOptions centred{.Geo = gfx::Matrix::Translation(60, 8), .Primary = gfx::Align::Center};
    render::Text(render::Canvas::Screen(plain, scale), "Hola", BoldFace(sans_, 16), kWhite, centred);

    const image::Picture w = gfx::ReadPixels(written), p = gfx::ReadPixels(plain);
    const Rect text = inkOf(p, ink), all = inkOf(w, ink);
    ASSERT_FALSE(text.Empty()) << scale;
    const int shadow = int(scale);
    // The shadow may widen the ink to the right and below only, by 1 pixel at scale 1 and by 2 at
    // scale 2.
    EXPECT_EQ(all, (Rect{text.X0, text.Y0, text.X1 + shadow, text.Y1 + shadow})) << scale;
    EXPECT_NEAR((text.X0 + text.X1) / 2.0, 60 * scale, 3 * scale) << scale;
    // Where only the shifted text covers a pixel fully, the shadow shows in black.
    int shadowed = 0;
    for (int y = shadow; y < p.Height(); ++y) {
      for (int x = shadow; x < p.Width(); ++x) {
        // Partly covered pixels are skipped, since their colour is a blend.
        if (p.At(x, y).A != 0 || p.At(x - shadow, y - shadow).A != 255) continue;
        EXPECT_EQ(w.At(x, y), (Color{0, 0, 0, 255})) << x << "," << y << " at " << scale;
        ++shadowed;
      }
    }
    EXPECT_GT(shadowed, 5) << scale;
  }
}

TEST_F(WidgetDrawing, TheButtonsOutlineIsItsBorderAndLightsUnderTheCursor) {
  const auto bind = window_->Bind();
  const Button button{{10, 10, 90, 30}, "Entrar"};
  const struct {
    Pointer pointer;
    Color edge;
  } cases[] = {{{{10, 10}}, Button::kHoverEdge}, {{{90, 30}}, Button::kEdge}};
  for (const auto& c : cases) {
    const Image image = Image::New(100, 40);
    button.Draw(render::Canvas(image), sans_, c.pointer);
    const image::Picture drawn = gfx::ReadPixels(image);
    // The border lies inside the rectangle: its last column is 89 and its last row 29, as 90 and
    // 30 are already outside.
    for (const gfx::Point edge : {gfx::Point{10, 20}, {89, 20}, {50, 10}, {50, 29}}) {
      EXPECT_EQ(drawn.At(edge.X, edge.Y), c.edge) << edge.X << "," << edge.Y;
    }
    for (const gfx::Point outside : {gfx::Point{9, 20}, {90, 20}, {50, 9}, {50, 30}}) {
      EXPECT_EQ(drawn.At(outside.X, outside.Y).A, 0) << outside.X << "," << outside.Y;
    }
    EXPECT_EQ(drawn.At(12, 27), Button::kBack);  // inside, below the label
    EXPECT_GT(inkOf(drawn, [](Color p) { return p.R > 200 && p.G > 200 && p.B > 200; }).Width(),
              20);  // the label
  }
}

}  // namespace
}  // namespace tarvik::widgets
