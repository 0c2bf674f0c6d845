/*
 * Lays spots row by row, starting from a column wrapped into one classic view.
 */
#include "ui/worldview/weather.h"

#include <algorithm>

#include "foundation/text/numbers.h"

namespace tarvik::worldview {

std::vector<scene::Point> WeatherSpots(int64_t w, int64_t h, grid::ViewSize view, scene::Point spot) {
  const int64_t across = text::SatMul(std::max<int64_t>(view.Width, 1), scene::kTile);
  const int64_t down = text::SatMul(std::max<int64_t>(view.Height, 1), scene::kTile);
  std::vector<scene::Point> spots;
  // The % operator keeps the sign, so a second one is needed: with across 100, a spot at -30
  // starts at 70.
  const int64_t start = ((spot.X % across) + across) % across;
  for (int64_t y = 0; y < h; y = text::SatAdd(y, down))
    for (int64_t x = start; x < text::SatAdd(w, across); x = text::SatAdd(x, across))
      spots.push_back({x, text::SatAdd(y, spot.Y)});
  return spots;
}

}  // namespace tarvik::worldview
