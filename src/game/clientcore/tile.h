// A tile of the current map by its 1-based coordinates, and a rectangle of them.
#pragma once

#include <compare>
#include <cstdint>

namespace tarvik::clientcore {

struct Tile {
  int64_t X = 0;
  int64_t Y = 0;
  friend auto operator<=>(const Tile&, const Tile&) = default;
};

// The tiles from Min to Max, both included.
struct TileRect {
  Tile Min;
  Tile Max;
  bool Holds(Tile t) const { return t.X >= Min.X && t.X <= Max.X && t.Y >= Min.Y && t.Y <= Max.Y; }
  friend bool operator==(const TileRect&, const TileRect&) = default;
};

}  // namespace tarvik::clientcore
