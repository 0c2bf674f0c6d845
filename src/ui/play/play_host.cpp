/*
 * Converts between screen points and map tiles by way of world pixels: the way in undoes the
 * view's offset and scale and then floors, the way out applies them and rounds.
 */
#include "ui/play/play_host.h"

#include <algorithm>
#include <cmath>

namespace tarvik::play {

namespace {

// A tile number from a world pixel; far beyond any map it stays far beyond it.
int64_t tileOf(double pixel) {
  constexpr double kFar = 1e15;
  return static_cast<int64_t>(std::floor(std::clamp(pixel / kTile, -kFar, kFar)));
}

}  // namespace

std::optional<clientcore::Tile> WorldView::TileAt(gfx::Point p) const {
  if (!Contains(p) || !(Scale > 0)) return std::nullopt;
  return TileOf(p);
}

clientcore::Tile WorldView::TileOf(gfx::Point p) const {
  const double scale = Scale > 0 ? Scale : 1;
  const double wx = (p.X - Screen.X0) / scale + OriginX;
  const double wy = (p.Y - Screen.Y0) / scale + OriginY;
  return {tileOf(wx), tileOf(wy)};
}

gfx::Rect WorldView::TileRect(clientcore::Tile tile) const {
  const double scale = Scale > 0 ? Scale : 1;
  const auto at = [&](int64_t t, double origin, int screen) {
    // The clamp keeps the value within what int holds before the casts below. With origin 0, scale
    // 2 and the view at screen 10, tile 3 starts at 10 + 96 * 2 = 202.
    return std::clamp(std::round(screen + (double(t) * kTile - origin) * scale), -1e9, 1e9);
  };
  const double x = at(tile.X, OriginX, Screen.X0), y = at(tile.Y, OriginY, Screen.Y0);
  const double side = kTile * scale;
  return {int(x), int(y), int(std::min(x + side, 1e9)), int(std::min(y + side, 1e9))};
}

}  // namespace tarvik::play
