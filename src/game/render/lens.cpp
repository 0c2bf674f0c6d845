#include "game/render/lens.h"

#include <algorithm>
#include <cmath>

namespace tarvik::render {
namespace {

// Device coordinates far beyond any image, saturated so that moving them by an origin stays in
// range; no position at all (NaN) is 0.
int devicePixel(double v) {
  constexpr double kFar = 1 << 30;
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -kFar, kFar));
}

}  // namespace

gfx::Matrix Lens::GeoM() const {
  return gfx::Matrix::Scaling(Scale, Scale).Then(gfx::Matrix::Translation(-Origin.X, -Origin.Y));
}

gfx::Rect Lens::Real(gfx::PointF min, gfx::PointF max) const {
  constexpr double kMargin = 1e-9;
  const int x0 = devicePixel(std::floor(min.X * Scale + kMargin));
  const int y0 = devicePixel(std::floor(min.Y * Scale + kMargin));
  const int x1 = devicePixel(std::ceil(max.X * Scale - kMargin));
  const int y1 = devicePixel(std::ceil(max.Y * Scale - kMargin));
  return gfx::Rect::Ordered(x0, y0, x1, y1).Moved(-Origin.X, -Origin.Y);
}

gfx::Rect Lens::Logical(const gfx::Rect& device) const {
  const auto back = [&](int origin, int c) { return devicePixel(std::round((double(origin) + c) / Scale)); };
  return gfx::Rect::Ordered(back(Origin.X, device.X0), back(Origin.Y, device.Y0), back(Origin.X, device.X1),
                            back(Origin.Y, device.Y1));
}

gfx::Path Lens::Map(const gfx::Path& path) const {
  gfx::Path out;
  out.Add(path, GeoM());
  return out;
}

}  // namespace tarvik::render
