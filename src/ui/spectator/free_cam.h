// The free camera's record and its pure steps: where it looks, the drag of the map (a press
// that moves less than 4 pixels stays a click), the centre as a tile and a pixel offset, the
// map order for PageUp and PageDown, and the picker's rows and box.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "foundation/clock/clock.h"
#include "platform/gfx/geometry.h"

namespace tarvik::spectator {

inline constexpr int kDragFrom = 4;    // pixels before a press becomes a drag
inline constexpr int kHudWidth = 560;  // the camera's box over the map
inline constexpr int kHudHeight = 88;
inline constexpr int kPickerWidth = 320;
inline constexpr int kPickerRowH = 20;
inline constexpr int kPickerRows = 14;     // at most shown at once
inline constexpr double kPanPixels = 720;  // screen pixels a second the keys move the map
inline constexpr double kFastTimes = 4;    // with Shift
inline constexpr clock::Nanos kStepAtMost = 100 * clock::kMillisecond;

// A coordinate kept within 1 and a size (a size below 1 counts as 1).
double ClampAxis(double v, int64_t size);

struct CamDrag {
  bool Down = false;      // the left button went down on the map, outside the chart
  gfx::Point From;        // where it went down
  double X = 0, Y = 0;    // the camera's centre then
  bool Dragging = false;  // moved far enough to count as a drag
};

struct CentreTile {
  int64_t X = 0, Y = 0;        // the tile at the centre
  int64_t OffX = 0, OffY = 0;  // pixels of the centre within it
  friend bool operator==(CentreTile, CentreTile) = default;
};

// The zero value is the camera off.
struct FreeCam {
  bool On = false;
  int64_t Map = 0;
  double X = 0, Y = 0;  // the tile at the view's centre, 1-based, fractional while moving
  CamDrag Drag;
  bool Picking = false;
  int64_t First = 0;       // the first map row of the picker
  clock::Nanos Moved = 0;  // the last keyboard step; 0 before the first

  void Enter(int64_t map, double x, double y);
  void Leave() { *this = {}; }
  void GoTo(int64_t map, double x, double y, int64_t width, int64_t height);
  void Move(double dx, double dy, int64_t width, int64_t height);
  void Press(gfx::Point at);
  // True for a plain click: the button went down and never became a drag. Drops the drag.
  bool Release();
  // Moves the map with the pointer once the drag has passed 4 pixels; true when it moved.
  bool DragTo(gfx::Point at, int64_t width, int64_t height, double scale);
  CentreTile Tile() const;
};

// The next or previous map of a sorted list (wrapping); the current one on an empty list.
int64_t NextMap(std::span<const int64_t> sorted, int64_t current, bool forward);

struct MapChoice {
  int64_t ID = 0;
  std::string Name;
  int64_t Bots = 0;
};
// One row per map, the most characters first, then by number.
std::vector<MapChoice> MapChoices(std::span<const int64_t> ids, const std::map<int64_t, int64_t>& counts,
                                  const std::map<int64_t, std::string>& names);

// The camera's box and the picker over a map view.
gfx::Rect HudBox(const gfx::Rect& view);
gfx::Rect PickerBox(const gfx::Rect& view, int64_t rows);

// The step of the held keys: tiles to move for the time passed, at a zoom scale.
double PanStep(clock::Nanos passed, double scale, bool fast);

}  // namespace tarvik::spectator
