/*
 * Does the camera's arithmetic on plain numbers, without a host. Enter takes the centre as given,
 * while GoTo, Move and DragTo pass it through ClampAxis to keep it on the map. A drag runs from
 * Press through DragTo to Release, which share the Drag record.
 */
#include "ui/spectator/free_cam.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/text/numbers.h"
#include "ui/spectator/layout.h"
#include "ui/spectator/texts.h"

namespace tarvik::spectator {

double ClampAxis(double v, int64_t size) {
  const double top = static_cast<double>(std::max<int64_t>(size, 1));
  // Tested before the clamp, because comparisons with NaN are false and std::clamp would hand it
  // back.
  if (std::isnan(v)) return 1;
  return std::clamp(v, 1.0, top);
}

void FreeCam::Enter(int64_t map, double x, double y) {
  *this = {};
  On = true;
  Map = map;
  X = x;
  Y = y;
}

void FreeCam::GoTo(int64_t map, double x, double y, int64_t width, int64_t height) {
  Map = map;
  X = ClampAxis(x, width);
  Y = ClampAxis(y, height);
  Drag = {};
}

void FreeCam::Move(double dx, double dy, int64_t width, int64_t height) {
  X = ClampAxis(X + dx, width);
  Y = ClampAxis(Y + dy, height);
}

void FreeCam::Press(gfx::Point at) { Drag = {.Down = true, .From = at, .X = X, .Y = Y, .Dragging = false}; }

bool FreeCam::Release() {
  const bool click = Drag.Down && !Drag.Dragging;
  Drag = {};
  return click;
}

bool FreeCam::DragTo(gfx::Point at, int64_t width, int64_t height, double scale) {
  if (!Drag.Down) return false;
  const int64_t dx = static_cast<int64_t>(at.X) - Drag.From.X;
  const int64_t dy = static_cast<int64_t>(at.Y) - Drag.From.Y;
  if (!Drag.Dragging) {
    // The longer axis counts, so 3 right and 3 down is still a click. Once Dragging is set, coming
    // back nearer than 4 pixels keeps moving the map.
    if (std::max(std::llabs(dx), std::llabs(dy)) < kDragFrom) return false;
    Drag.Dragging = true;
  }
  const double tile = kTile * scale;
  // Measured from the centre saved at the press, so repeated calls do not add up. At scale 0.5 a
  // tile is 16 pixels: 64 to the left moves the centre 4 tiles right.
  X = ClampAxis(Drag.X - static_cast<double>(dx) / tile, width);
  Y = ClampAxis(Drag.Y - static_cast<double>(dy) / tile, height);
  return true;
}

CentreTile FreeCam::Tile() const {
  // Rounds to the nearest tile, so the offset can be negative: 7.5 becomes tile 8 and -16 pixels.
  const int64_t tx = FloorSat(X + 0.5), ty = FloorSat(Y + 0.5);
  return {.X = tx,
          .Y = ty,
          .OffX = RoundAway((X - static_cast<double>(tx)) * kTile),
          .OffY = RoundAway((Y - static_cast<double>(ty)) * kTile)};
}

int64_t NextMap(std::span<const int64_t> sorted, int64_t current, bool forward) {
  if (sorted.empty()) return current;
  // A current map missing from the list still has neighbours: from 3 in {1, 2, 5} this finds 5, so
  // forward is 5 and backward is 2.
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), current);
  if (!forward) return at == sorted.begin() ? sorted.back() : *(at - 1);
  if (at != sorted.end() && *at == current) return at + 1 == sorted.end() ? sorted.front() : *(at + 1);
  return at == sorted.end() ? sorted.front() : *at;
}

std::vector<MapChoice> MapChoices(std::span<const int64_t> ids, const std::map<int64_t, int64_t>& counts,
                                  const std::map<int64_t, std::string>& names) {
  std::vector<MapChoice> rows;
  rows.reserve(ids.size());
  for (const int64_t id : ids) {
    MapChoice row{.ID = id};
    if (const auto n = names.find(id); n != names.end()) row.Name = n->second;
    if (const auto c = counts.find(id); c != counts.end()) row.Bots = c->second;
    rows.push_back(std::move(row));
  }
  std::ranges::stable_sort(rows, [](const MapChoice& a, const MapChoice& b) {
    if (a.Bots != b.Bots) return a.Bots > b.Bots;
    return a.ID < b.ID;
  });
  return rows;
}

gfx::Rect HudBox(const gfx::Rect& view) {
  return gfx::Rect::Sized(view.X0 + 10, view.Y1 - 44 - kHudHeight, kHudWidth, kHudHeight);
}

gfx::Rect PickerBox(const gfx::Rect& view, int64_t rows) {
  const int bottom = view.Y1 - 44 - kHudHeight - 6;
  // Saturating steps keep a huge row count from overflowing; 14 rows give 322.
  const int height = text::SatCast<int>(text::SatAdd(text::SatMul(kPickerRowH, rows), 42));
  return gfx::Rect{view.X0 + 10, bottom - height, view.X0 + 10 + kPickerWidth, bottom};
}

double PanStep(clock::Nanos passed, double scale, bool fast) {
  // After a long stall the map moves by 100 ms at most, and a clock running backwards moves it by
  // nothing.
  const double seconds = static_cast<double>(std::clamp<clock::Nanos>(passed, 0, kStepAtMost)) / 1e9;
  const double step = seconds * kPanPixels / (kTile * scale);
  return fast ? step * kFastTimes : step;
}

}  // namespace tarvik::spectator
