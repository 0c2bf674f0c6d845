/*
 * Each layout stores the scale that FitScreen picks, and cursor positions are divided by that
 * stored scale until the next layout.
 */
#include "ui/screen/fit.h"

#include <algorithm>
#include <cmath>

namespace tarvik::screen {

namespace {
constexpr double kSnap = 0.01;
}

Fitted FitScreen(gfx::Size logical, int outsideWidth, int outsideHeight, double deviceScale) {
  const double device = deviceScale > 0 ? deviceScale : 1;
  double scale = 1;
  if (logical.Width >= 1 && logical.Height >= 1) {
    // The smaller ratio wins so that both sides fit: 544 x 416 in 1360 x 1100 gives min(2.5, 2.64)
    // = 2.5.
    scale = std::min(outsideWidth * device / logical.Width, outsideHeight * device / logical.Height);
  }
  // Halves away from zero, as std::round does; the nearest whole number decides the snap.
  if (const double whole = std::round(scale); std::abs(scale - whole) <= kSnap) scale = whole;
  scale = std::max(scale, 1.0);
  return {static_cast<int>(std::round(logical.Width * scale)),
          static_cast<int>(std::round(logical.Height * scale)), scale};
}

gfx::Point CursorAt(gfx::Point device, double scale) {
  if (scale <= 0 || scale == 1) return device;
  // Floor keeps points left of or above the image outside it: -1 / 1.5 gives -1, where truncation
  // would give 0.
  return {static_cast<int>(std::floor(device.X / scale)), static_cast<int>(std::floor(device.Y / scale))};
}

Fitter Fitter::Of(const gfx::Window& window) {
  // The window is captured by reference, so it must outlive the fitter.
  return Fitter([&window] { return window.DeviceScale(); });
}

Fitted Fitter::Layout(gfx::Size logical, int outsideWidth, int outsideHeight) {
  const Fitted fitted = FitScreen(logical, outsideWidth, outsideHeight, source_ ? source_() : 1);
  scale_ = fitted.Scale;
  return fitted;
}

}  // namespace tarvik::screen
