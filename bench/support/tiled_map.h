// A large map for the drawing benchmarks: one sample map laid side by side with itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/grid/grid.h"

namespace tarvik::bench {

// The map repeated `times` x `times`, with its shape.
inline grid::Grid Tiled(const grid::Grid& map, int64_t times) {
  const int64_t w = map.Width(), h = map.Height();
  std::vector<grid::Tile> tiles(size_t(times * times * w * h));
  for (int64_t y = 1; y <= times * h; ++y) {
    for (int64_t x = 1; x <= times * w; ++x)
      tiles[size_t((y - 1) * times * w + (x - 1))] = map.At((x - 1) % w + 1, (y - 1) % h + 1);
  }
  grid::Grid tiled(times * w, times * h, std::move(tiles));
  tiled.SetShape(map.SharedShape());
  return tiled;
}

}  // namespace tarvik::bench
