/*
 * Computes the world view's geometry without keeping any state: a zoom range from the area's size,
 * a grid from that zoom, then conversions between points, tiles and world pixels over the grid.
 * The conversions take the grid's centre from the camera, so its Cols and Rows must already be
 * those of the Wide.
 */
#include "ui/studio/wide.h"

#include <algorithm>

#include "foundation/text/numbers.h"
#include "game/clientcore/input.h"

namespace tarvik::studiomode {
namespace {

using text::SatAdd;
using text::SatMul;
using text::SatSub;

constexpr int64_t kMaxDrawW = 2400, kMaxDrawH = 1760;
constexpr int64_t kChatPieces = 7;

// Subtracting 1 before dividing rounds up without the overflow that a + b - 1 could have; zero or
// less gives 0.
int64_t ceilDiv(int64_t a, int64_t b) { return a <= 0 ? 0 : (a - 1) / b + 1; }
// Floor division, for points left of or above the grid.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Tiles to cover n pixels at a tile size, one more, made odd.
int64_t cover(int64_t n, int64_t tile) { return (ceilDiv(n, tile) + 1) | 1; }

}  // namespace

Zooms WideZooms(int64_t w, int64_t h, int64_t cols, int64_t rows) {
  cols = std::max<int64_t>(cols, 1);
  rows = std::max<int64_t>(rows, 1);
  const int64_t high = std::max<int64_t>(std::min(std::max<int64_t>(h, 0) / SatMul(scene::kTile, rows),
                                                  std::max<int64_t>(w, 0) / SatMul(scene::kTile, cols)),
                                         1);
  const int64_t low = std::max({ceilDiv(w, kMaxDrawW), ceilDiv(h, kMaxDrawH), int64_t(1)});
  // A flat area can need more zoom for the drawing limit than the classic view fits: 4000 by 400
  // gives low 2 and high 1. The min makes both 1, so later clamps get ordered bounds.
  return {std::min(low, high), high};
}

Wide WideView(const gfx::Rect& area, int64_t cols, int64_t rows, int64_t zoom) {
  const int64_t w = area.Width(), h = area.Height();
  const Zooms range = WideZooms(w, h, cols, rows);
  int64_t z = zoom <= 0 ? range.High : zoom;
  z = std::min(std::max(z, range.Low), range.High);
  const int64_t tile = SatMul(scene::kTile, z);
  // At zoom 2 a tile is 64 pixels: a width of 1600 needs 25, one more makes 26, and setting the
  // low bit makes 27, which leaves a single middle column.
  Wide out{.Area = area, .Zoom = z, .Cols = cover(w, tile), .Rows = cover(h, tile)};
  // Halved toward zero: the grid is larger than the area, so these are negative.
  out.OriginX = SatAdd(area.X0, SatSub(w, SatMul(tile, out.Cols)) / 2);
  out.OriginY = SatAdd(area.Y0, SatSub(h, SatMul(tile, out.Rows)) / 2);
  return out;
}

clientcore::Tile WideTileAt(const Wide& wide, const scene::View& view, gfx::Point p) {
  const int64_t z = std::max<int64_t>(wide.Zoom, 1);
  // First to map pixels, then to tiles counted from the camera tile's corner, rounding down both
  // times: at zoom 2 with origin -64 and centre 416, x 767 gives pixel 415, one tile left of the
  // camera.
  const int64_t cx = floorDiv(SatSub(p.X, wide.OriginX), z), cy = floorDiv(SatSub(p.Y, wide.OriginY), z);
  const scene::Point centre = view.ScreenOf(view.X, view.Y);
  return {SatAdd(view.X, floorDiv(SatSub(cx, centre.X), scene::kTile)),
          SatAdd(view.Y, floorDiv(SatSub(cy, centre.Y), scene::kTile))};
}

gfx::Rect WideTileRect(const Wide& wide, const scene::View& view, clientcore::Tile tile) {
  const scene::Point at = view.ScreenOf(tile.X, tile.Y);
  const int64_t x = SatAdd(wide.OriginX, SatMul(wide.Zoom, at.X)),
                y = SatAdd(wide.OriginY, SatMul(wide.Zoom, at.Y));
  const int64_t side = SatMul(scene::kTile, wide.Zoom);
  return {text::SatCast<int>(x), text::SatCast<int>(y), text::SatCast<int>(SatAdd(x, side)),
          text::SatCast<int>(SatAdd(y, side))};
}

double WideWorldX(const Wide& wide, const scene::View& view) {
  const scene::Point centre = view.ScreenOf(view.X, view.Y);
  // The division is in floating point, since an overhang of 63 at zoom 2 is 31.5 map pixels.
  return double(SatSub(SatMul(view.X, scene::kTile), centre.X)) +
         double(wide.Area.X0 - wide.OriginX) / double(std::max<int64_t>(wide.Zoom, 1));
}

double WideWorldY(const Wide& wide, const scene::View& view) {
  const scene::Point centre = view.ScreenOf(view.X, view.Y);
  return double(SatSub(SatMul(view.Y, scene::kTile), centre.Y)) +
         double(wide.Area.Y0 - wide.OriginY) / double(std::max<int64_t>(wide.Zoom, 1));
}

gfx::Size GrownWindow(gfx::Size monitor, gfx::Size window) {
  gfx::Size target{1680, 1000};
  if (monitor.Width > 0 && monitor.Height > 0)
    target = {std::min(monitor.Width * 9 / 10, 1680), std::min(monitor.Height * 9 / 10, 1000)};
  return {std::max(target.Width, window.Width), std::max(target.Height, window.Height)};
}

std::vector<ChatPiece> ChatPieces(const std::deque<clientcore::Line>& lines, int64_t width) {
  std::vector<ChatPiece> pieces;  // newest first while gathering
  // Walking from the newest end wraps no more lines than needed; the inner limit cuts a long line
  // down to its last pieces.
  for (auto line = lines.rbegin(); line != lines.rend() && std::ssize(pieces) < kChatPieces; ++line) {
    const std::vector<std::string> wrapped = clientcore::Wrap(line->Text, width);
    for (auto piece = wrapped.rbegin(); piece != wrapped.rend() && std::ssize(pieces) < kChatPieces; ++piece)
      pieces.push_back({line->Tone, *piece});
  }
  std::ranges::reverse(pieces);
  return pieces;
}

}  // namespace tarvik::studiomode
