/*
 * Fills an area with weather points by stepping from a first column, with saturating sums
 * throughout.
 */
#include "game/stage/weather.h"

#include <algorithm>

#include "foundation/text/numbers.h"
#include "game/stage/stage.h"

namespace tarvik::stage {

std::vector<scene::Point> WeatherSpots(const content::Shared& shared, int64_t width, int64_t height) {
  const grid::ViewSize& view = (shared.WorldShape ? *shared.WorldShape : grid::DefaultShape()).View;
  // At least 1, so the remainder below never divides by zero and both loops advance.
  const int64_t across = std::max<int64_t>(1, text::SatMul(view.Width, scene::kTile));
  const int64_t down = std::max<int64_t>(1, text::SatMul(view.Height, scene::kTile));
  std::vector<scene::Point> spots;
  const int64_t right = text::SatAdd(width, across);
  for (int64_t y = 0; y < height; y = text::SatAdd(y, down)) {
    // Width 1300 in steps of 544 gives 250, 794 and 1338, below the bound of 1844.
    for (int64_t x = kWeatherSpot.X % across; x < right; x = text::SatAdd(x, across)) {
      spots.push_back({x, text::SatAdd(y, kWeatherSpot.Y)});
    }
  }
  return spots;
}

}  // namespace tarvik::stage
