// Drawing scale: how the logical pixels that screens draw in map to the device pixels of an
// image. A logical point p lands on device point p * Scale - Origin.
#pragma once

#include "platform/gfx/geometry.h"
#include "platform/gfx/path.h"

namespace tarvik::render {

struct Lens {
  double Scale = 1;   // device pixels per logical pixel
  gfx::Point Origin;  // device pixels

  // Scales both axes, then moves by -Origin.
  gfx::Matrix GeoM() const;
  // The device pixels a logical rectangle covers: edges floored and ceiled, with a margin of
  // 1e-9 so that edges landing exactly on a pixel boundary take no extra pixel.
  gfx::Rect Real(gfx::PointF min, gfx::PointF max) const;
  // A device rectangle back in logical coordinates, each corner rounded to the nearest integer
  // (halves away from zero).
  gfx::Rect Logical(const gfx::Rect& device) const;
  // A new path: `path` carried through GeoM.
  gfx::Path Map(const gfx::Path& path) const;

  friend bool operator==(const Lens&, const Lens&) = default;
};

}  // namespace tarvik::render
