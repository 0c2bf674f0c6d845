// The tile grid of one map: a rectangle of tiles read and written by 1-based coordinates, with an
// optional overlay of flipped blocked flags. Copies of a grid, and covers made with Cover, share
// one tile storage and copy it only when a write would be seen by another holder; every grid of a
// game points to the one world shape of that game.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model/grid/shape.h"

namespace tarvik::grid {

inline constexpr int64_t kClassicSize = 100;
inline constexpr size_t kTileLayers = 6;

struct Tile {
  std::array<uint32_t, kTileLayers> Layers{};  // graphic of layer 1 first; 0 is none
  bool Blocked = false;                        // nobody may stand here
  uint8_t Sides = 0;                           // bit h-1: the tile cannot be entered by a step in heading h
  uint8_t Trigger = 0;
  friend bool operator==(const Tile&, const Tile&) = default;
};

// 1 <= x <= 100 and 1 <= y <= 100, whatever the map: old maps are of the classic size.
constexpr bool ClassicBounds(int64_t x, int64_t y) {
  return x >= 1 && x <= kClassicSize && y >= 1 && y <= kClassicSize;
}

// The identity of one grid object, for readers that must tell "the same grid" from "another
// grid" (a private copy, another map) without holding it. It belongs to the object, not to its
// tiles: changing the tiles keeps it, assignment keeps the target's, and a copy or a move makes
// a new object with a new one. Unique for the life of the program; never 0.
class GridStamp {
 public:
  GridStamp();
  GridStamp(const GridStamp&) : GridStamp() {}
  GridStamp& operator=(const GridStamp&) { return *this; }
  uint64_t Value() const { return value_; }

 private:
  uint64_t value_;
};

class Grid {
 public:
  // A classic grid: 100 by 100 zero tiles, with its sizes stored as 0.
  Grid();
  // Sizes as stored (0 reads as 100) and the tiles row by row. The tile count need not match:
  // a grid that is not whole answers a blocked tile everywhere and ignores writes.
  Grid(int64_t w, int64_t h, std::vector<Tile> tiles);

  // The same as Grid() for 100 by 100; otherwise w by h zero tiles.
  static Grid Sized(int64_t w, int64_t h);

  int64_t W() const { return w_; }  // as stored
  int64_t H() const { return h_; }
  int64_t Width() const { return w_ == 0 ? kClassicSize : w_; }
  int64_t Height() const { return h_ == 0 ? kClassicSize : h_; }
  bool Large() const { return Width() > kClassicSize || Height() > kClassicSize; }
  bool Whole() const { return whole_; }
  uint64_t Identity() const { return stamp_.Value(); }
  bool InBounds(int64_t x, int64_t y) const { return x >= 1 && x <= Width() && y >= 1 && y <= Height(); }
  // No check: callers test InBounds first.
  size_t Index(int64_t x, int64_t y) const { return size_t((x - 1) + (y - 1) * Width()); }

  bool Rain() const { return rain_; }
  void SetRain(bool rain) { rain_ = rain; }

  // The world shape, or the built-in default when none was set.
  const Shape& WorldShape() const { return shape_ ? *shape_ : DefaultShape(); }
  const std::shared_ptr<const Shape>& SharedShape() const { return shape_; }
  void SetShape(std::shared_ptr<const Shape> shape) { shape_ = std::move(shape); }

  // The tile at (x, y) as the overlay shows it; outside the map, or on a grid that is not whole,
  // a blocked tile with every other field zero. Allocates nothing.
  Tile At(int64_t x, int64_t y) const {
    if (!whole_ || !InBounds(x, y)) return kOutside;
    return AtIndex(Index(x, y));
  }
  // The tile at list index i (0 <= i < TileCount(), which callers guarantee) through the overlay.
  Tile AtIndex(size_t i) const {
    Tile tile = (*tiles_)[i];
    if (flipped(i)) tile.Blocked = !tile.Blocked;
    return tile;
  }
  size_t TileCount() const { return tiles_->size(); }
  // The stored tiles, without the overlay.
  std::span<const Tile> Tiles() const { return *tiles_; }
  // The tiles for writing: the storage becomes this grid's own, with any overlay folded in.
  std::span<Tile> MutableTiles();

  // Replaces the whole tile; a covered grid first becomes its own Clone.
  void Set(int64_t x, int64_t y, const Tile& tile);
  // Without an overlay writes the flag; with one flips the tile's overlay bit and never writes
  // the shared tiles.
  void SetBlocked(int64_t x, int64_t y, bool blocked);

  // A grid sharing this one's tiles, with an overlay of its own (a copy of this one's flips).
  Grid Cover() const;
  bool Covered() const { return covered_; }
  // A grid with private tiles, the overlay folded in, and no overlay.
  Grid Clone() const;

  // Whether a sound at (x1, y1) is heard at (x2, y2): anywhere on a classic map; on a large one
  // within the same 32 by 32 block or one of its eight neighbours.
  bool Hears(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const;

  // Shape queries that use this grid's shape.
  const ViewSize& View() const { return WorldShape().View; }
  std::span<const Layer> Layers() const { return WorldShape().Layers; }
  double WalkPace() const { return WorldShape().WalkPace(); }
  int64_t SpeechMillis(int64_t letters, bool spell) const {
    return WorldShape().SpeechMillis(letters, spell);
  }
  int64_t EffectPlays(int64_t loops) const { return WorldShape().EffectPlays(loops); }
  std::optional<StepSoundPair> StepSounds(int64_t sheet) const { return WorldShape().StepSounds(sheet); }
  int64_t HeadDrop(int64_t headHeight) const { return WorldShape().HeadDrop(headHeight); }

  // |x2 - x1| <= view width div 2 and |y2 - y1| <= view height div 2.
  bool InView(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const;
  // The tiles a character may stand on so that the whole view stays on the map.
  struct Area {
    int64_t MinX, MinY, MaxX, MaxY;
    friend bool operator==(const Area&, const Area&) = default;
  };
  Area Walkable() const;
  // By trigger first (a bridge is never water), else a water graphic in layer 1 with nothing in
  // layer 2.
  bool IsWater(const Tile& tile) const;

 private:
  static constexpr Tile kOutside{.Blocked = true};

  bool flipped(size_t i) const { return !flipped_.empty() && (flipped_[i / 64] >> (i % 64) & 1) != 0; }
  void makeOwn();

  int64_t w_ = 0;
  int64_t h_ = 0;
  bool rain_ = false;
  bool whole_ = false;
  std::shared_ptr<std::vector<Tile>> tiles_;
  std::shared_ptr<const Shape> shape_;
  // The overlay: bit i % 64 of word i / 64 inverts the blocked flag of tile i. The words are made
  // on the first flip; a grid that is not covered has none.
  bool covered_ = false;
  std::vector<uint64_t> flipped_;
  GridStamp stamp_;
};

}  // namespace tarvik::grid
