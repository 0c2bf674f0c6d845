// Inside the package's tests: where a picture has ink.
#pragma once

#include <algorithm>

#include "platform/image/picture.h"

namespace tarvik::render::testing {

// The smallest rectangle holding every pixel with some alpha; empty for a blank picture.
inline image::Rect InkOf(const image::Picture& p) {
  image::Rect ink{p.Width(), p.Height(), 0, 0};
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) {
      if (p.At(x, y).A == 0) continue;
      ink = {std::min(ink.X0, x), std::min(ink.Y0, y), std::max(ink.X1, x + 1), std::max(ink.Y1, y + 1)};
    }
  }
  return ink.Empty() ? image::Rect{} : ink;
}

}  // namespace tarvik::render::testing
