// The spectator screen's geometry: the map view at the top left, the console strip under it and
// the side panel at the right; the five zoom steps of the map and the view they need; where the
// scaled map goes; the window while watching; and the playback's speed steps.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/geometry.h"
#include "platform/gfx/window.h"
#include "scripting/exchange/states.h"

namespace tarvik::spectator {

inline constexpr int kSideWidth = 380;
inline constexpr int kConsoleHeight = 150;
inline constexpr int kTile = 32;

// The scale of a 32-pixel tile at each zoom step; step 0 is the nearest.
inline constexpr std::array<double, 5> kWatchZooms = {1, 0.75, 0.6, 0.5, 0.4};
inline constexpr int kLastZoom = static_cast<int>(kWatchZooms.size()) - 1;
double ZoomScale(int step);

struct WatchLayout {
  gfx::Rect View;
  gfx::Rect Console;
  gfx::Rect Side;
};
// A screen too small for the panels gives rectangles from the negative value to 0.
WatchLayout LayoutWatch(int width, int height);

// A rectangle as x, y, width, height.
exchange::Box BoxOf(const gfx::Rect& r);

// The tiles a map view needs at a scale: enough to cover it, plus one, made odd so that the
// centre tile sits in the middle (a 1300 x 850 view at 0.4 takes 103 x 69).
struct Tiles {
  int64_t Cols = 0;
  int64_t Rows = 0;
  friend bool operator==(Tiles, Tiles) = default;
};
Tiles ViewTiles(const gfx::Rect& view, double scale);

// Where the scaled map image's top-left corner goes so that the view's tiles are centred.
gfx::PointF MapOrigin(const gfx::Rect& view, double scale, Tiles tiles);

// The window while watching: nine tenths of the monitor, at most 1680 x 1000 and at least
// 1024 x 640; an unknown monitor gives 1680 x 1000.
gfx::Size WatchWindow(int monitorWidth, int monitorHeight);

// The playback's speeds, in order.
inline constexpr std::array<int64_t, 7> kSpeedSteps = {1, 2, 4, 8, 16, 32, 64};
// Up: the first step above the speed, or 64; down: the last step below it, or 1.
int64_t StepSpeed(int64_t speed, bool up);
// The speed button: one step up, or back to 1 from 64.
int64_t CycleSpeed(int64_t speed);

}  // namespace tarvik::spectator
