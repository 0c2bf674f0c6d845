/*
 * Works out, in whole pixels and without drawing, which rectangle of a picture to read and where
 * its pieces land. Script coordinates pass through Whole first, so NaN or huge values become
 * bounded integers before they are clamped to the picture. SliceParts gets its destination borders
 * by calling SliceCuts once per axis, with one scale for both.
 */
#include "ui/painter/slices.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "scripting/dm/numbers.h"
#include "ui/painter/whole.h"

namespace tarvik::painter {

gfx::Rect ImageSource(const gfx::Rect& picture, const dm::Rect& rect) {
  if (rect.Empty()) return picture;
  const gfx::Rect wanted =
      gfx::Rect::Ordered(Whole(rect.Min.X), Whole(rect.Min.Y), Whole(rect.Max.X), Whole(rect.Max.Y))
          .Moved(picture.X0, picture.Y0)
          .Intersect(picture);
  return wanted.Empty() ? picture : wanted;
}

gfx::Rect CropSource(const gfx::Rect& source, int boxWidth, int boxHeight) {
  if (boxWidth < 1 || boxHeight < 1 || source.Empty()) return source;
  const double sw = source.Width(), sh = source.Height();
  // The larger ratio is the scale at which the source covers the box, so one axis is kept whole
  // and the other cropped: a 200x100 source for a 50x50 box gives k = 0.5 and a centred 100x100
  // crop.
  const double k = std::max(boxWidth / sw, boxHeight / sh);
  const int w = std::min(source.Width(), int(std::lround(boxWidth / k)));
  const int h = std::min(source.Height(), int(std::lround(boxHeight / k)));
  const int x = source.X0 + (source.Width() - w) / 2, y = source.Y0 + (source.Height() - h) / 2;
  return {x, y, x + w, y + h};
}

Cuts SliceCuts(int start, int end, int a, int b, double k) {
  const int c1 = std::min(end, start + int(std::lround(a * k)));
  // Never before c1, so borders rounded up meet instead of crossing: 0 to 5 with a = b = 5 and k =
  // 0.5 gives 0, 3, 3, 5.
  const int c2 = std::max(c1, end - int(std::lround(b * k)));
  return {start, c1, c2, end};
}

std::vector<SlicePart> SliceParts(const gfx::Rect& source, const gfx::Rect& dest, const dm::Rect& centre) {
  const int sw = source.Width(), sh = source.Height();
  const int left = std::max(Whole(centre.Min.X), 0), right = std::min(Whole(centre.Max.X), sw);
  const int top = std::max(Whole(centre.Min.Y), 0), bottom = std::min(Whole(centre.Max.Y), sh);
  if (left >= right || top >= bottom) return {};
  const int l = left, r = sw - right, t = top, b = sh - bottom;
  // Borders only shrink, and by the tighter axis: 10 + 10 into a width of 10 gives 0.5.
  double k = 1;
  if (l + r > 0) k = std::min(1.0, double(dest.Width()) / (l + r));
  if (t + b > 0) k = std::min(k, double(dest.Height()) / (t + b));
  k = std::max(k, 0.0);
  const std::array<int, 4> sx{source.X0, source.X0 + l, source.X0 + right, source.X1};
  const std::array<int, 4> sy{source.Y0, source.Y0 + t, source.Y0 + bottom, source.Y1};
  const Cuts dx = SliceCuts(dest.X0, dest.X1, l, r, k), dy = SliceCuts(dest.Y0, dest.Y1, t, b, k);
  const std::array<int, 4> ex{dx.C0, dx.C1, dx.C2, dx.C3}, ey{dy.C0, dy.C1, dy.C2, dy.C3};
  std::vector<SlicePart> parts;
  for (size_t row = 0; row < 3; ++row) {
    for (size_t col = 0; col < 3; ++col) {
      const SlicePart part{gfx::Rect::Ordered(sx[col], sy[row], sx[col + 1], sy[row + 1]),
                           gfx::Rect::Ordered(ex[col], ey[row], ex[col + 1], ey[row + 1])};
      if (!part.Src.Empty() && !part.Dst.Empty()) parts.push_back(part);
    }
  }
  return parts;
}

}  // namespace tarvik::painter
