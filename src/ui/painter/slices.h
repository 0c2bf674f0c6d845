// The rectangle arithmetic of interface pictures: which part of a picture an item shows (its
// source rectangle, the centred crop that fills a box without distortion) and the nine parts of a
// nine-slice picture, whose corners keep their size while edges stretch along one axis and the
// centre along both. Pure arithmetic in whole pixels; drawing is the painter's.
#pragma once

#include <vector>

#include "platform/gfx/geometry.h"
#include "scripting/dm/values.h"

namespace tarvik::painter {

// The part of a picture with bounds `picture` that `rect` names (in the picture's own pixels,
// corners truncated and put in order, moved by the picture's origin); the whole picture when
// `rect` is empty or names nothing inside it.
gfx::Rect ImageSource(const gfx::Rect& picture, const dm::Rect& rect);
// The centred part of `source` with the box's proportions, as large as the source allows; the
// source itself when the box or the source is empty.
gfx::Rect CropSource(const gfx::Rect& source, int boxWidth, int boxHeight);

struct SlicePart {
  gfx::Rect Src;  // in the picture
  gfx::Rect Dst;  // on the target
  friend bool operator==(const SlicePart&, const SlicePart&) = default;
};

// The four cuts of one axis of the destination, from its start to its end, for borders of `a`
// and `b` pixels at the scale k.
struct Cuts {
  int C0 = 0, C1 = 0, C2 = 0, C3 = 0;
  friend bool operator==(const Cuts&, const Cuts&) = default;
};
Cuts SliceCuts(int start, int end, int a, int b, double k);

// The nine parts for the source rectangle, the destination and the centre in the picture's own
// pixels, row by row from the top, left to right; parts with an empty side are dropped. No parts
// when the centre, clamped to the source, is empty.
std::vector<SlicePart> SliceParts(const gfx::Rect& source, const gfx::Rect& dest, const dm::Rect& centre);

}  // namespace tarvik::painter
