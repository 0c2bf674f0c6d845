/*
 * Implements a map grid whose copies share one vector of tiles until one of them is written.
 * makeOwn stands before direct writes and copies the vector when others still hold it. A cover
 * shares the tiles too, but records changes of the blocked flag as flipped bits beside them, until
 * Clone folds those into tiles of its own. The remaining methods answer what can be heard, seen,
 * walked on or counted as water.
 */
#include "model/grid/grid.h"

#include <atomic>

#include "model/world/trigger.h"

namespace tarvik::grid {
namespace {

constexpr int64_t kSoundBlock = 32;

bool tileCountMatches(int64_t width, int64_t height, size_t count) {
  int64_t product = 0;
  // Without the overflow check, sides of 2^32 by 2^32 would wrap to 0 and match an empty vector.
  return !__builtin_mul_overflow(width, height, &product) && product >= 0 && uint64_t(product) == count;
}

// |a - b| without overflow, for coordinates that come from outside.
unsigned __int128 distance(int64_t a, int64_t b) {
  const __int128 d = __int128(a) - __int128(b);
  return static_cast<unsigned __int128>(d < 0 ? -d : d);
}

// Coordinates 1 to 32 fall in block 0 and 33 to 64 in block 1. The wide type keeps v - 1 from
// overflowing at the smallest int64_t.
__int128 soundBlock(int64_t v) { return (__int128(v) - 1) / kSoundBlock; }

}  // namespace

GridStamp::GridStamp() {
  // The one counter of grid identities; grids are made on any thread.
  static std::atomic<uint64_t> next{1};
  // Relaxed order is enough: the values only have to differ, and no other data is published
  // through them.
  value_ = next.fetch_add(1, std::memory_order_relaxed);
}

Grid::Grid() : Grid(0, 0, std::vector<Tile>(size_t(kClassicSize * kClassicSize))) {}

Grid::Grid(int64_t w, int64_t h, std::vector<Tile> tiles)
    : w_(w), h_(h), tiles_(std::make_shared<std::vector<Tile>>(std::move(tiles))) {
  // Judged by Width() and Height(), not by w and h, since the default grid passes 0 by 0 with a
  // full set of tiles.
  whole_ = tileCountMatches(Width(), Height(), tiles_->size());
}

Grid Grid::Sized(int64_t w, int64_t h) {
  if (w == kClassicSize && h == kClassicSize) return Grid();
  int64_t count = 0;
  // A product that overflows or is negative gets no tiles, so the grid comes out not whole.
  if (__builtin_mul_overflow(w, h, &count) || count < 0) count = 0;
  return Grid(w, h, std::vector<Tile>(size_t(count)));
}

void Grid::makeOwn() {
  // A cover's flips must be folded into its own tiles before those are written directly.
  if (covered_) {
    *this = Clone();
  } else if (tiles_.use_count() > 1) {
    tiles_ = std::make_shared<std::vector<Tile>>(*tiles_);
  }
}

std::span<Tile> Grid::MutableTiles() {
  makeOwn();
  return *tiles_;
}

void Grid::Set(int64_t x, int64_t y, const Tile& tile) {
  if (!whole_ || !InBounds(x, y)) return;
  makeOwn();
  (*tiles_)[Index(x, y)] = tile;
}

void Grid::SetBlocked(int64_t x, int64_t y, bool blocked) {
  if (!whole_ || !InBounds(x, y)) return;
  const size_t i = Index(x, y);
  if (!covered_) {
    // Compared before makeOwn, so that setting the same value does not copy all the tiles.
    if ((*tiles_)[i].Blocked == blocked) return;
    makeOwn();
    (*tiles_)[i].Blocked = blocked;
    return;
  }
  if (AtIndex(i).Blocked == blocked) return;
  // One bit per tile, rounded up to whole words: 65 tiles take 2. Tile 70 is bit 6 of word 1, and
  // flipping it twice brings the shared value back.
  if (flipped_.empty()) flipped_.assign((tiles_->size() + 63) / 64, 0);
  flipped_[i / 64] ^= uint64_t{1} << (i % 64);
}

Grid Grid::Cover() const {
  Grid cover = *this;
  cover.covered_ = true;
  return cover;
}

Grid Grid::Clone() const {
  Grid clone = *this;
  clone.covered_ = false;
  clone.flipped_.clear();
  clone.tiles_ = std::make_shared<std::vector<Tile>>(*tiles_);
  if (!flipped_.empty()) {
    auto& tiles = *clone.tiles_;
    for (size_t i = 0; i < tiles.size(); ++i) {
      // flipped() reads this grid's bits; the clone's were cleared above.
      if (flipped(i)) tiles[i].Blocked = !tiles[i].Blocked;
    }
  }
  return clone;
}

bool Grid::Hears(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
  if (!Large()) return true;
  // Same or adjacent blocks, not a fixed distance: 1 and 64 are in blocks 0 and 1 and hear each
  // other, while 32 and 65 are in blocks 0 and 2 and do not.
  auto near = [](__int128 a, __int128 b) { return a - b <= 1 && b - a <= 1; };
  return near(soundBlock(x1), soundBlock(x2)) && near(soundBlock(y1), soundBlock(y2));
}

bool Grid::InView(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
  auto within = [](int64_t a, int64_t b, int64_t half) {
    // A view 17 wide has a half of 8, so 8 tiles apart is seen and 9 is not. A negative half would
    // turn into a huge unsigned number, hence the first test.
    return half >= 0 && distance(a, b) <= static_cast<unsigned __int128>(half);
  };
  return within(x1, x2, View().Width / 2) && within(y1, y2, View().Height / 2);
}

Grid::Area Grid::Walkable() const {
  const ViewSize& view = View();
  // With a view 17 wide and a map 100 wide, x runs from 9 to 92.
  return {view.Width / 2 + 1, view.Height / 2 + 1, Width() - view.Width / 2, Height() - view.Height / 2};
}

bool Grid::IsWater(const Tile& tile) const {
  // Triggers decide before graphics: a bridge over a water graphic is not water. Without either
  // trigger, anything on the second layer covers the water below it.
  if (world::IsWaterTrigger(tile.Trigger)) return true;
  if (tile.Trigger == world::kBridge) return false;
  return WorldShape().IsWaterGraphic(tile.Layers[0]) && tile.Layers[1] == 0;
}

}  // namespace tarvik::grid
