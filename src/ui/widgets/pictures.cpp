/*
 * Builds the two pictures pixel by pixel in memory; MakePictures then converts both, and its
 * braces must follow the member order of MadePictures: shade first, then dither.
 */
#include "ui/widgets/pictures.h"

namespace tarvik::widgets {

image::Picture NightShadePicture() {
  image::Picture shade(1, 1);
  shade.Set(0, 0, kNightShade);
  return shade;
}

image::Picture DitherPicture() {
  image::Picture dither(kDitherSide, kDitherSide);
  for (int y = 0; y < kDitherSide; ++y) {
    for (int x = 0; x < kDitherSide; ++x) dither.Set(x, y, (x + y) % 2 == 0 ? kDitherLight : kDitherDark);
  }
  return dither;
}

MadePictures MakePictures() {
  return {gfx::Image::FromPicture(NightShadePicture()), gfx::Image::FromPicture(DitherPicture())};
}

}  // namespace tarvik::widgets
