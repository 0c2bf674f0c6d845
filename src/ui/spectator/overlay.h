// What the spectator draws over its map besides the world: the zones of the training grounds and
// the free camera's chart marks, their rectangles gathered into one batch of triangles.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/render/canvas.h"
#include "game/render/rects.h"
#include "game/scene/view.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"
#include "ui/spectator/chart.h"
#include "ui/widgets/text.h"

namespace tarvik::spectator {

struct Zone;

using render::Rects;

// Where the map's tiles land on the screen: the scene view, its scale and the scaled image's
// top-left corner.
struct MapPlace {
  const scene::View* View = nullptr;
  double Scale = 1;
  gfx::PointF Origin;
  gfx::PointF Screen(int64_t x, int64_t y) const;
  // The whole map's part of the bounds, in whole pixels (halves away from zero): from tile 1, 1
  // to the tile past the grid's last (a side of 0 counts as 100); empty without a grid.
  gfx::Rect MapArea(const gfx::Rect& bounds) const;
};

// The zones (largest first) filled by their tone, outlined (the target gold, the followed bot's
// goal white) and labelled, on the canvas clipped to the map view.
void DrawZones(const render::Canvas& canvas, Rects& rects, const widgets::Sans& sans,
               std::span<const Zone> zones, const MapPlace& at, std::optional<int64_t> target, bool all,
               int64_t goal);

// One dot of the chart.
struct ChartDot {
  double X = 0, Y = 0;  // tile
  bool Creature = false;
};
// The chart in its box: the frame, the picture, kept blocks (large maps only), a dot for every
// actor, the recorded characters, the followed one, and the view's outline.
struct ChartMarks {
  gfx::Rect Box;
  int64_t Width = 0, Height = 0;
  bool Large = false;
  std::span<const ChartDot> Dots;
  std::span<const MapTile> Selves;
  std::optional<MapTile> Followed;
  double X = 0, Y = 0, HalfW = 0, HalfH = 0;  // the camera's centre and half its view, in tiles
};
void DrawChart(const render::Canvas& canvas, Rects& rects, const gfx::Image& picture,
               const ChartMarks& marks);

}  // namespace tarvik::spectator
