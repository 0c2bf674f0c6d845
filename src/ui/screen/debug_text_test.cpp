#include "ui/screen/debug_text.h"

#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
}  // namespace tarvik::screen
