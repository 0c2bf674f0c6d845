// The studio's world view in numbers: the zoom range for an area, the tile grid drawn at a
// zoom (a little larger than the area, centred, overhanging it on every side), the one mapping
// between screen points and map tiles over that grid, the window the view grows to, and the
// chat overlay's lines.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/clientcore/console.h"
#include "game/clientcore/tile.h"
#include "game/scene/view.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/window.h"

namespace tarvik::studiomode {

struct Zooms {
  int64_t Low = 1, High = 1;
  friend bool operator==(Zooms, Zooms) = default;
};

// The world drawn over `Area`: the grid's top-left corner on the screen, screen pixels per map
// pixel, and the tiles drawn across and down (odd).
struct Wide {
  gfx::Rect Area;
  int64_t OriginX = 0, OriginY = 0;
  int64_t Zoom = 1;
  int64_t Cols = 0, Rows = 0;
};

// For an area of w by h pixels and a classic view of cols by rows tiles: the highest zoom fits the
// classic view into the area, the lowest keeps the drawing within 2400 by 1760 pixels.
Zooms WideZooms(int64_t w, int64_t h, int64_t cols, int64_t rows);
// The grid at the zoom wanted (0 or less: the highest), kept within the range.
Wide WideView(const gfx::Rect& area, int64_t cols, int64_t rows, int64_t zoom);

// The tile under a screen point, and a tile's screen rectangle, for the camera of `scene` (its
// size set to the grid's). Both round down, left of and above the grid too.
clientcore::Tile WideTileAt(const Wide& wide, const scene::View& scene, gfx::Point p);
gfx::Rect WideTileRect(const Wide& wide, const scene::View& scene, clientcore::Tile tile);
// The world pixel shown at the area's top-left corner (tile n's corner is at 32·n).
double WideWorldX(const Wide& wide, const scene::View& scene);
double WideWorldY(const Wide& wide, const scene::View& scene);

// The window the view grows to: nine tenths of the monitor, at most 1680 by 1000 (that when the
// monitor is unknown), never smaller than the window already is.
gfx::Size GrownWindow(gfx::Size monitor, gfx::Size window);

struct ChatPiece {
  clientcore::Tone Tone = clientcore::Tone::Info;
  std::string Text;
};
// The newest console lines wrapped at `width` characters, the last 7 pieces, oldest first.
std::vector<ChatPiece> ChatPieces(const std::deque<clientcore::Line>& lines, int64_t width);

}  // namespace tarvik::studiomode
