// Drawing CPU pictures onto each other: copies, source-over blending and scaling into a
// rectangle, all on premultiplied pixels and clipped to the destination's bounds.
#pragma once

#include "platform/image/picture.h"

namespace tarvik::image {

enum class Op {
  Copy,  // the source replaces the destination
  Over,  // source over destination (alpha compositing)
};

enum class Filter {
  Nearest,
  Bilinear,  // approximate: a bilinear sample at each destination pixel's centre
};

// Draws src with its minimum corner at `at`.
void Draw(Picture& dst, Point at, const Picture& src, Op op = Op::Over);

// Draws src scaled to fill `into` (any size: enlarging or shrinking).
void DrawScaled(Picture& dst, const Rect& into, const Picture& src, Filter filter, Op op = Op::Over);

// Blends colour c over every pixel of r.
void FillOver(Picture& dst, const Rect& r, Color c);

// A new picture of width x height (bounds at 0,0) holding src scaled to fit it exactly.
Picture Resized(const Picture& src, int width, int height, Filter filter);

// Source-over of one premultiplied pixel onto another.
inline Color Over(Color src, Color dst) {
  const int k = 255 - src.A;
  auto ch = [k](uint8_t s, uint8_t d) { return static_cast<uint8_t>(s + (d * k + 127) / 255); };
  return {ch(src.R, dst.R), ch(src.G, dst.G), ch(src.B, dst.B), ch(src.A, dst.A)};
}

}  // namespace tarvik::image
