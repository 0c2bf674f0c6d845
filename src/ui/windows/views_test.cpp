/*
 * Draws each control into a small image through its named view, reads the pixels back and checks
 * where ink fell and in which colour.
 */
#include "ui/windows/views.h"

#include <gtest/gtest.h>

#include "game/render/canvas.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"

namespace tarvik::windows {
namespace {

using gfx::Color;
using gfx::testing::GfxTest;

constexpr Color kFace{212, 208, 200, 255};
constexpr Color kWhite{255, 255, 255, 255};

class Views : public GfxTest {
 protected:
  image::Picture draw(std::string_view view, gfx::Rect rect, int side = 40) {
    // The window stays bound until the function returns, which covers both the drawing and the
    // reading back.
    const auto bind = window_->Bind();
    gfx::Image target = gfx::Image::New(side, side);
    const Dither dither;
    // The fixture is itself called Views, so the map's type needs its namespace.
    const windows::Views views = ClassicControlViews(dither);
    views.at(std::string(view))(render::Canvas(target), rect);
    return gfx::ReadPixels(target);
  }
  // The columns and rows of the picture where something was drawn.
  static gfx::Rect ink(const image::Picture& p) {
    // Starts inside out, so the first drawn pixel sets all four edges; a picture with no ink
    // returns this start value. The right and bottom edges are exclusive.
    gfx::Rect r{p.Width(), p.Height(), 0, 0};
    for (int y = 0; y < p.Height(); ++y)
      for (int x = 0; x < p.Width(); ++x)
        if (p.At(x, y).A != 0)
          r = {std::min(r.X0, x), std::min(r.Y0, y), std::max(r.X1, x + 1), std::max(r.Y1, y + 1)};
    return r;
  }
};

TEST_F(Views, ARadioButtonIsAtMostTwelveAcrossInTheTopLeftCorner) {
  EXPECT_EQ(ink(draw("radio", {4, 6, 24, 22})), (gfx::Rect{4, 6, 16, 18}));  // 20 x 16: diameter 12
  EXPECT_EQ(ink(draw("radio", {4, 6, 12, 14})), (gfx::Rect{4, 6, 12, 14}));  // 8 x 8: diameter 8
}

TEST_F(Views, ARadioButtonIsWhiteInsideAGreyRimAndOnlyTheOnOneHasADot) {
  const image::Picture off = draw("radio", {0, 0, 12, 12});
  const image::Picture on = draw("radio-on", {0, 0, 12, 12});
  EXPECT_EQ(off.At(6, 6), kWhite);
  // The centre of the dot is opaque black, where the button that is off shows white.
  EXPECT_EQ(on.At(6, 6).Unpremultiplied().R, 0);
  EXPECT_EQ(on.At(6, 6).A, 255);
  // The rim shows on the upper left, where the white disc is moved away from it.
  const Color upperLeft = off.At(2, 2), lowerRight = off.At(9, 9);
  EXPECT_LT(upperLeft.R, lowerRight.R);
}

TEST_F(Views, TheDitherStaysAlignedToTheScreensPixels) {
  const struct {
    gfx::Rect rect;
    // The corner's colour follows the parity of x + y on the screen: 3 + 4 is odd and gives the
    // face colour, 4 + 4 and 3 + 3 are even and give white.
    Color corner;
  } cases[] = {{{3, 4, 20, 20}, kFace}, {{4, 4, 20, 20}, kWhite}, {{3, 3, 20, 20}, kWhite}};
  for (const auto& c : cases) {
    const image::Picture p = draw("dither", c.rect);
    EXPECT_EQ(p.At(c.rect.X0, c.rect.Y0), c.corner) << c.rect.X0 << "," << c.rect.Y0;
    // The neighbour to the right has the other parity, so the two colours must swap.
    EXPECT_EQ(p.At(c.rect.X0 + 1, c.rect.Y0), c.corner == kFace ? kWhite : kFace);
    EXPECT_EQ(ink(p), c.rect);
  }
}

TEST_F(Views, AWideDitherEndsWhereThePictureEnds) {
  const image::Picture p = draw("dither", {1, 0, 700, 10}, 700);
  // The left edge is odd, so column 0 of the 512 is skipped and 511 remain, ending at 512 rather
  // than 700.
  EXPECT_EQ(ink(p), (gfx::Rect{1, 0, 1 + 511, 10}));
}

}  // namespace
}  // namespace tarvik::windows
