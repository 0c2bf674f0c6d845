/*
 * Checks the size and sample pixels of both generated pictures against literal colours, so a
 * change to the constants in the header fails here.
 */
#include "ui/widgets/pictures.h"

#include <gtest/gtest.h>

namespace tarvik::widgets {
namespace {

TEST(MadePictures, TheDitherAlternatesByParityAndTheShadeIsOnePixel) {
  const image::Picture dither = DitherPicture();
  ASSERT_EQ(dither.Width(), 512);
  ASSERT_EQ(dither.Height(), 512);
  // The first four pixels cover both parities on each axis, the last two the far corner: 511 + 510
  // is odd, so dark.
  const struct {
    int x, y;
    image::Color want;
  } pixels[] = {{0, 0, {255, 255, 255, 255}},     {1, 0, {212, 208, 200, 255}},
                {0, 1, {212, 208, 200, 255}},     {1, 1, {255, 255, 255, 255}},
                {511, 510, {212, 208, 200, 255}}, {511, 511, {255, 255, 255, 255}}};
  for (const auto& p : pixels) EXPECT_EQ(dither.At(p.x, p.y), p.want) << p.x << "," << p.y;

  const image::Picture shade = NightShadePicture();
  ASSERT_EQ(shade.Width(), 1);
  ASSERT_EQ(shade.Height(), 1);
  EXPECT_EQ(shade.At(0, 0), (image::Color{0, 0, 24, 255}));
}

}  // namespace
}  // namespace tarvik::widgets
