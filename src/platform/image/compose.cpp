/*
 * Draws pictures and plain colours onto a destination picture, at their own size or resampled.
 * Drawing is clipped to the destination's bounds, then goes pixel by pixel through one function
 * that applies the Op; unscaled copies move whole rows instead. Positions are in each picture's
 * own coordinates, which need not start at 0.
 */
#include "platform/image/compose.h"

#include <cmath>
#include <cstring>

namespace tarvik::image {
namespace {

// The position must lie inside dst; callers clip first. Under Over, only partly transparent
// colours need to read the destination.
void put(Picture& dst, int x, int y, Color c, Op op) {
  if (op == Op::Over) {
    if (c.A == 0) return;
    if (c.A != 255) c = Over(c, dst.At(x, y));
  }
  dst.Set(x, y, c);
}

// With t from 0 to 1 the result stays between both ends, so the cast cannot wrap: 10 and 20 at
// 0.25 give 12.5, rounded to 13.
Color lerp(Color a, Color b, float t) {
  auto ch = [t](uint8_t p, uint8_t q) {
    return static_cast<uint8_t>(std::lround(static_cast<float>(p) + (static_cast<float>(q) - p) * t));
  };
  return {ch(a.R, b.R), ch(a.G, b.G), ch(a.B, b.B), ch(a.A, b.A)};
}

// The source sample for a position in source pixels (0 at the source's left edge), clamped
// to the source's edges so that borders do not fade to transparent.
Color bilinear(const Picture& src, float fx, float fy) {
  const Rect& b = src.Bounds();
  // Pixel centres lie at halves: position 2.0 becomes 1.5, an equal mix of pixels 1 and 2.
  fx = std::clamp(fx - 0.5f, 0.0f, static_cast<float>(b.Width() - 1));
  fy = std::clamp(fy - 0.5f, 0.0f, static_cast<float>(b.Height() - 1));
  const int x0 = static_cast<int>(fx);
  const int y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, b.Width() - 1);
  const int y1 = std::min(y0 + 1, b.Height() - 1);
  const float tx = fx - x0;
  const float ty = fy - y0;
  Color top = lerp(src.At(b.X0 + x0, b.Y0 + y0), src.At(b.X0 + x1, b.Y0 + y0), tx);
  Color bottom = lerp(src.At(b.X0 + x0, b.Y0 + y1), src.At(b.X0 + x1, b.Y0 + y1), tx);
  return lerp(top, bottom, ty);
}

}  // namespace

void Draw(Picture& dst, Point at, const Picture& src, Op op) {
  const Rect& s = src.Bounds();
  // Offset from source to destination: with at.X = 10 and s.X0 = 2 it is 8, so source column 2
  // lands on 10.
  const int dx = at.X - s.X0;
  const int dy = at.Y - s.Y0;
  Rect area = dst.Bounds().Intersect(s.Moved(dx, dy));
  if (area.Empty()) return;
  for (int y = area.Y0; y < area.Y1; ++y) {
    if (op == Op::Copy) {
      auto from = src.Row(y - dy).subspan(static_cast<size_t>(area.X0 - dx - s.X0) * 4,
                                          static_cast<size_t>(area.Width()) * 4);
      auto to = dst.Row(y).subspan(static_cast<size_t>(area.X0 - dst.Bounds().X0) * 4);
      std::memcpy(to.data(), from.data(), from.size());
      continue;
    }
    for (int x = area.X0; x < area.X1; ++x) put(dst, x, y, src.At(x - dx, y - dy), op);
  }
}

void DrawScaled(Picture& dst, const Rect& into, const Picture& src, Filter filter, Op op) {
  if (into.Empty() || src.Empty()) return;
  Rect area = dst.Bounds().Intersect(into);
  const Rect& s = src.Bounds();
  // Scaled by the whole target, not its clipped part, so clipping cuts the picture without
  // shifting it.
  const float kx = static_cast<float>(s.Width()) / into.Width();
  const float ky = static_cast<float>(s.Height()) / into.Height();
  for (int y = area.Y0; y < area.Y1; ++y) {
    const float fy = (static_cast<float>(y - into.Y0) + 0.5f) * ky;
    for (int x = area.X0; x < area.X1; ++x) {
      // Sampled at pixel centres: 4 source columns drawn into 2 give positions 1.0 and 3.0.
      const float fx = (static_cast<float>(x - into.X0) + 0.5f) * kx;
      Color c;
      if (filter == Filter::Nearest) {
        const int sx = std::min(static_cast<int>(fx), s.Width() - 1);
        const int sy = std::min(static_cast<int>(fy), s.Height() - 1);
        c = src.At(s.X0 + sx, s.Y0 + sy);
      } else {
        c = bilinear(src, fx, fy);
      }
      put(dst, x, y, c, op);
    }
  }
}

void FillOver(Picture& dst, const Rect& r, Color c) {
  if (c.A == 255) return dst.Fill(r, c);
  Rect area = dst.Bounds().Intersect(r);
  for (int y = area.Y0; y < area.Y1; ++y) {
    for (int x = area.X0; x < area.X1; ++x) put(dst, x, y, c, Op::Over);
  }
}

Picture Resized(const Picture& src, int width, int height, Filter filter) {
  // A negative side becomes 0, and DrawScaled then returns at once.
  Picture out(std::max(width, 0), std::max(height, 0));
  DrawScaled(out, out.Bounds(), src, filter, Op::Copy);
  return out;
}

}  // namespace tarvik::image
