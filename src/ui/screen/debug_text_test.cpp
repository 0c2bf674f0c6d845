#include "ui/screen/debug_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"

namespace tarvik::screen {
namespace {

TEST(DebugText, EveryGlyphIsFiveByEight) {
  for (int g = 0; g < detail::kGlyphCount; ++g) {
    for (const char* row : detail::kGlyphs[g]) {
      ASSERT_NE(row, nullptr) << "glyph " << char(' ' + g);
      ASSERT_EQ(std::strlen(row), 5u) << "glyph " << char(' ' + g);
      EXPECT_EQ(std::strspn(row, "#."), 5u) << "glyph " << char(' ' + g);
    }
  }
}

TEST(DebugText, MeasuresLinesOfFixedWidth) {
  EXPECT_EQ(DebugText::Measure("", 3, 4), (gfx::Rect{3, 4, 3, 12}));
  EXPECT_EQ(DebugText::Measure("ab", 0, 0), (gfx::Rect{0, 0, 11, 8}));
  EXPECT_EQ(DebugText::Measure("abc\nd", 10, 0), (gfx::Rect{10, 0, 27, 17}));
}

TEST(DebugText, MeasuresNearTheEndsOfAnInt) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  EXPECT_EQ(DebugText::Measure("ab", kMax, kMax), (gfx::Rect{kMax, kMax, kMax, kMax}));
  EXPECT_EQ(DebugText::Measure("ab\nc", kMax - 5, 0), (gfx::Rect{kMax - 5, 0, kMax, 17}));
  EXPECT_EQ(DebugText::Measure("ab", kMin, kMin), (gfx::Rect{kMin, kMin, kMin + 11, kMin + 8}));
}

using DebugTextDrawing = gfx::testing::GfxTest;

TEST_F(DebugTextDrawing, InkInTheColourOverItsShadow) {
  auto binding = window_->Bind();
  gfx::Image target = gfx::Image::New(20, 12);
  DebugText text;
  text.Print(target, "I\x01", 2, 1, {255, 0, 0, 255});  // I, then an unprintable byte shown as "?"
  const image::Picture got = gfx::ReadPixels(target);
  // "I": ".###." on its first row, "..#.." down the middle.
  EXPECT_EQ(got.At(2, 1).A, 0);
  EXPECT_EQ(got.At(3, 1), (gfx::Color{255, 0, 0, 255}));
  EXPECT_EQ(got.At(4, 4), (gfx::Color{255, 0, 0, 255}));
  EXPECT_EQ(got.At(5, 5).R, 0) << "the shadow, one pixel right and down of the stem";
  EXPECT_EQ(got.At(5, 5).A, 200);
  // "?" in the next cell: ".###." on its first row too.
  EXPECT_EQ(got.At(9, 1), (gfx::Color{255, 0, 0, 255}));
  EXPECT_EQ(got.At(8, 1).A, 0);

  // Twice as large: ".###." covers device columns 2 to 7 of the first two rows.
  gfx::Image large = gfx::Image::New(12, 18);
  text.Print(large, "I", 0, 0, {255, 0, 0, 255}, 2);
  const image::Picture big = gfx::ReadPixels(large);
  EXPECT_EQ(big.At(1, 0).A, 0);
  EXPECT_EQ(big.At(2, 0), (gfx::Color{255, 0, 0, 255}));
  EXPECT_EQ(big.At(7, 1), (gfx::Color{255, 0, 0, 255}));
  EXPECT_EQ(big.At(8, 0).A, 0);
}

TEST_F(DebugTextDrawing, ATextThatStartsPastTheEndOfAnIntDrawsNothing) {
  // A position from a layout may be the largest int: the pen moves on without wrapping round to
  // the left of the picture.
  auto binding = window_->Bind();
  gfx::Image target = gfx::Image::New(20, 12);
  DebugText text;
  const std::string line(400, 'I');
  text.Print(target, line, std::numeric_limits<int>::max(), 1, {255, 0, 0, 255});
  text.Print(target, line + "\n" + line, std::numeric_limits<int>::max() - 6, 1, {255, 0, 0, 255});
  const image::Picture got = gfx::ReadPixels(target);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(got.At(x, y).A, 0) << x << "," << y;
  }
}

}  // namespace
}  // namespace tarvik::screen
