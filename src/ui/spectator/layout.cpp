/*
 * Pure arithmetic without state. A window size becomes a view rectangle, the view and a zoom scale
 * become tile counts, and those counts become the image's origin, so ViewTiles and MapOrigin need
 * the same view and scale to line up.
 */
#include "ui/spectator/layout.h"

#include <algorithm>
#include <cmath>

#include "ui/spectator/texts.h"

namespace tarvik::spectator {

double ZoomScale(int step) { return kWatchZooms[static_cast<size_t>(std::clamp(step, 0, kLastZoom))]; }

WatchLayout LayoutWatch(int w, int h) {
  return {.View = gfx::Rect::Ordered(0, 0, w - kSideWidth, h - kConsoleHeight),
          .Console = gfx::Rect::Ordered(0, h - kConsoleHeight, w - kSideWidth, h),
          .Side = gfx::Rect::Ordered(w - kSideWidth, 0, w, h)};
}

exchange::Box BoxOf(const gfx::Rect& r) { return {r.X0, r.Y0, r.Width(), r.Height()}; }

Tiles ViewTiles(const gfx::Rect& view, double scale) {
  const double tile = kTile * scale;
  const int64_t cols = FloorSat(std::ceil(view.Width() / tile));
  const int64_t rows = FloorSat(std::ceil(view.Height() / tile));
  // Setting the lowest bit makes an even count odd: 102 columns plus 1 stay 103, while 67 rows
  // plus 1 make 68 and become 69. A negative side counts as 0 and gives 1 tile.
  return {.Cols = (std::max<int64_t>(cols, 0) + 1) | 1, .Rows = (std::max<int64_t>(rows, 0) + 1) | 1};
}

gfx::PointF MapOrigin(const gfx::Rect& view, double scale, Tiles tiles) {
  return {.X = view.X0 + (view.Width() - static_cast<double>(tiles.Cols) * kTile * scale) / 2,
          .Y = view.Y0 + (view.Height() - static_cast<double>(tiles.Rows) * kTile * scale) / 2};
}

gfx::Size WatchWindow(int monitorWidth, int monitorHeight) {
  int w = 1680, h = 1000;
  if (monitorWidth > 0 && monitorHeight > 0) {
    // Widened to 64 bits so that the product cannot overflow; the division drops the fraction, so
    // 1366 gives 1229.
    w = std::min(static_cast<int>(static_cast<int64_t>(monitorWidth) * 9 / 10), 1680);
    h = std::min(static_cast<int>(static_cast<int64_t>(monitorHeight) * 9 / 10), 1000);
  }
  // The minimum is applied last and wins over the monitor's size: 1024 wide gives 921, then 1024.
  return {std::max(w, 1024), std::max(h, 640)};
}

// The speed need not be one of the steps: from 5, up gives 8 and down gives 4.
int64_t StepSpeed(int64_t speed, bool up) {
  if (up) {
    for (const int64_t s : kSpeedSteps) {
      if (s > speed) return s;
    }
    return kSpeedSteps.back();
  }
  for (auto it = kSpeedSteps.rbegin(); it != kSpeedSteps.rend(); ++it) {
    if (*it < speed) return *it;
  }
  return kSpeedSteps.front();
}

int64_t CycleSpeed(int64_t speed) { return speed < kSpeedSteps.back() ? StepSpeed(speed, true) : 1; }

}  // namespace tarvik::spectator
