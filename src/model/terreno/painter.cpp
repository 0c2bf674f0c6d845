/*
 * Turns square blocks of tiles into graphics, blocked flags and triggers on the grid, and answers
 * which blocks count as terrain or water. The constructor indexes the terrain's edge variants and
 * the rules' grounds; Lay then writes one block at a time, drawing plain tiles from TextureAt and
 * edge tiles from a given piece. NearArea has to run before AlignNear and before the first
 * TextureAt, because both read the tiles inside that box. AlignNear changes the block offset, so
 * block numbers taken before it no longer name the same tiles. The painter holds references to the
 * rules, terrain, fill and grid, which must outlive it.
 */
#include "model/terreno/painter.h"

#include "foundation/text/numbers.h"

#include <algorithm>
#include <limits>

namespace tarvik::terreno {
namespace {

constexpr int64_t kMaxGraphic = std::numeric_limits<uint32_t>::max();

// Rounds down where plain division rounds toward zero: floorDiv(-1, 4) is -1, not 0. Otherwise the
// blocks on both sides of zero would share a number.
int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The remainder may be negative, so m is added before the second one: -1 with m = 4 gives 3. Needs
// m above 0.
int64_t modPositive(int64_t a, int64_t m) { return ((a % m) + m) % m; }

// An absent or empty list passes, since Lay reads its entries as 0.
bool listFits(const List<int64_t>& list, int64_t k, int64_t most) {
  const auto items = Items(list);
  if (items.empty()) return true;
  if (int64_t(items.size()) != k * k) return false;
  return std::ranges::all_of(items, [&](int64_t n) { return n >= 0 && n <= most; });
}

// The texture hash: each four by four square of tiles makes one choice.
uint32_t squareHash(int64_t x, int64_t y) {
  // Tile columns count from 1, so the first square on the map holds columns 1 to 3 and the next 4
  // to 7.
  return Mix(uint32_t(floorDiv(x, 4)), uint32_t(floorDiv(y, 4)), 0x48180ab7u);
}

// A sheet the painter can lay: a first row that is not empty and no row shorter than it.
bool sheetUsable(const Ground& ground) {
  const auto rows = Items(ground.Sheet);
  if (rows.empty() || rows.front().empty()) return false;
  return std::ranges::all_of(rows, [&](const auto& row) { return row.size() >= rows.front().size(); });
}

}  // namespace

// Drops the flags of the last pass and sizes the flat table to the blocks' bounding box plus the
// margin. Blocks at x 3 to 5 with margin 2 give a width of 7, from 1 to 7.
void BlockMarks::Reset(std::span<const BlockAt> blocks, int64_t margin) {
  rest_.clear();
  dense_.clear();
  w_ = h_ = 0;
  if (blocks.empty()) return;
  int64_t x1 = blocks[0].x, y1 = blocks[0].y, x2 = x1, y2 = y1;
  for (const BlockAt& b : blocks)
    x1 = std::min(x1, b.x), y1 = std::min(y1, b.y), x2 = std::max(x2, b.x), y2 = std::max(y2, b.y);
  const int64_t w = x2 - x1 + 1 + 2 * margin, h = y2 - y1 + 1 + 2 * margin;
  // Dividing by h avoids overflow in w * h. With w_ and h_ still 0, index answers -1 and the flags
  // go to the hash map.
  if (w > (int64_t(1) << 24) / h) return;  // only the hash map
  x0_ = x1 - margin, y0_ = y1 - margin, w_ = w, h_ = h;
  dense_.assign(size_t(w * h), 0);
}

// Depends on nothing but its arguments, so repainting a position makes the same choice again.
// Unsigned overflow wraps and is part of the mixing.
uint32_t Mix(uint32_t x, uint32_t y, uint32_t salt) {
  uint32_t h = (x * 0x9e3779b1u) ^ (y * 0x85ebca77u);
  h ^= salt;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return h;
}

// The limits match the casts in Lay: graphics become uint32_t and triggers uint8_t, so a larger
// number would be cut silently.
bool Layable(const Block& v, int64_t k) {
  if (!listFits(v.G1, k, kMaxGraphic) || !listFits(v.G2, k, kMaxGraphic) || !listFits(v.Trigger, k, 255))
    return false;
  return v.Blocked.empty() || int64_t(v.Blocked.size()) == k * k;
}

int64_t Texture(const Ground& ground, int64_t x, int64_t y) {
  const auto phases = Items(ground.Phases);
  if (phases.empty()) return 0;
  const __int128 p = std::max<int64_t>(ground.Period, 1);
  // With period 3, tile (4, 2) takes phase 3 * 2 + 1 = 7. The wide type keeps a huge period from
  // overflowing, and the clamp catches negative coordinates and lists with fewer phases than the
  // period asks for.
  __int128 cell = p * (y % p) + (x % p);
  cell = std::clamp<__int128>(cell, 0, __int128(phases.size()) - 1);
  const std::vector<int64_t>* list = &phases[size_t(cell)];
  // An empty phase borrows the first one that has graphics, which also keeps the modulo below from
  // dividing by zero.
  if (list->empty()) {
    const auto first = std::ranges::find_if(phases, [](const auto& l) { return !l.empty(); });
    if (first == phases.end()) return 0;
    list = &*first;
  }
  return (*list)[squareHash(x, y) % list->size()];
}

Painter::Painter(const Rules& rules, const Terrain& terrain, const Ground& fill, grid::Grid& grid)
    : r_(rules), t_(terrain), fill_(fill), nb_(rules.Neighbours()), g_(grid) {
  k_ = std::max<int64_t>(terrain.Block, 1);
  ox_ = modPositive(terrain.X, k_);
  oy_ = modPositive(terrain.Y, k_);
  // Exact division, as ox_ is the remainder. With X = 5 and k = 4, ox_ is 1 and the shift is -1:
  // block 1 here starts at column 6, which is block 0 counted from X.
  shiftX_ = uint32_t(0) - uint32_t(int64_t((__int128(terrain.X) - ox_) / k_));
  shiftY_ = uint32_t(0) - uint32_t(int64_t((__int128(terrain.Y) - oy_) / k_));
  cats_.emplace("", 0);
  for (const Edge& e : Items(terrain.Edges)) {
    for (const Block& v : Items(e.Blocks))
      for (const auto* list : {&v.G1, &v.G2})
        for (int64_t g : Items(*list))
          if (g != 0) pieces_.insert(g);
    // Stops adding categories once the next number would not fit int16_t; edges of a category left
    // out are skipped below.
    if (!cats_.contains(e.Other) && cats_.size() <= size_t(std::numeric_limits<int16_t>::max()))
      cats_.emplace(e.Other, int16_t(cats_.size()));
  }
  std::unordered_map<uint64_t, size_t> keys;
  for (const Edge& e : Items(terrain.Edges)) {
    const auto cat = cats_.find(e.Other);
    if (cat == cats_.end()) continue;
    has_.insert(cat->second);
    const EdgeKey key{e.In, e.Mask, cat->second, int8_t(uint8_t(uint64_t(e.Phase) & 0xff))};
    // The fields take separate bits, so distinct keys cannot collide. The casts through unsigned
    // types stop a negative phase from spreading its sign over the other fields. Edges with equal
    // keys pool their variants in one entry.
    const uint64_t packed = uint64_t(key.in) << 40 | uint64_t(key.mask) << 32 |
                            uint64_t(uint16_t(key.other)) << 8 | uint64_t(uint8_t(key.phase));
    const auto [it, added] = keys.try_emplace(packed, edges_.size());
    if (added) edges_.push_back({key, {}});
    // Stores pointers into the terrain's own variants, so its edge lists must not change while the
    // painter lives. A key whose variants all fail Layable keeps an empty list.
    for (const Block& v : Items(e.Blocks))
      if (Layable(v, k_)) edges_[it->second].second.push_back(&v);
  }
  for (const Ground& ground : Items(rules.Grounds))
    for (const auto& phase : Items(ground.Phases))
      for (int64_t g : phase) grounds_.try_emplace(g, &ground);
  isBeach_ = IsBeach(terrain);
  wet_ = rules.WaterTerrain();
}

void Painter::SetOffset(int64_t ox, int64_t oy) {
  ox_ = ox;
  oy_ = oy;
  // Block numbers now count from this offset, so the terrain's old shift would skew the variant
  // hash.
  shiftX_ = shiftY_ = 0;
  aligned_ = true;
}

const Ground* Painter::groundOf(int64_t g) const {
  const auto it = grounds_.find(g);
  return it == grounds_.end() ? nullptr : it->second;
}

// The box reaches 12 tiles past the points, cut to the map: a point at column 5 starts it at 1 and
// ends it at 17. Without points it comes out empty and loops over it do nothing.
void Painter::NearArea(std::span<const Point> points) {
  int64_t x1 = std::numeric_limits<int64_t>::max(), y1 = x1, x2 = std::numeric_limits<int64_t>::min(),
          y2 = x2;
  for (const Point& p : points)
    x1 = std::min(x1, p.X), y1 = std::min(y1, p.Y), x2 = std::max(x2, p.X), y2 = std::max(y2, p.Y);
  // Tiles reach `Blocks` unchecked, so a corner at either end of the numbers must not wrap.
  near_ = {std::max<int64_t>(1, text::SatSub(x1, 12)), std::max<int64_t>(1, text::SatSub(y1, 12)),
           std::min(g_.Width(), text::SatAdd(x2, 12)), std::min(g_.Height(), text::SatAdd(y2, 12))};
}

// Tries each offset and keeps the one that leaves the fewest partly filled blocks, the first on a
// tie. With k = 2 and terrain on columns and rows 2 to 3, offset (0, 0) cuts four blocks while (1,
// 1) fills one exactly.
void Painter::AlignNear() {
  if (!t_.Pieces || k_ < 2) return;
  std::vector<Point> gathered;
  for (int64_t y = near_[1]; y <= near_[3]; ++y)
    for (int64_t x = near_[0]; x <= near_[2]; ++x)
      if (inTerrain(g_.At(x, y).Layers[0])) gathered.push_back({x, y});
  if (gathered.empty()) return;
  int64_t best = -1, bestX = ox_, bestY = oy_;
  std::unordered_map<BlockAt, int64_t, BlockHash> counts;
  for (int64_t oy = 0; oy < k_; ++oy)
    for (int64_t ox = 0; ox < k_; ++ox) {
      counts.clear();
      for (const Point& p : gathered) ++counts[{floorDiv(p.X - ox - 1, k_), floorDiv(p.Y - oy - 1, k_)}];
      int64_t partly = 0;
      for (const auto& [b, n] : counts) partly += n < k_ * k_ ? 1 : 0;
      if (best < 0 || partly < best) best = partly, bestX = ox, bestY = oy;
    }
  SetOffset(bestX, bestY);
}

// Inverse of FirstColumn and FirstRow. With k = 4 and ox_ = 1, columns 2 to 5 are block 0 and
// column 1 is block -1.
BlockAt Painter::BlockOf(int64_t x, int64_t y) const {
  return {floorDiv(x - ox_ - 1, k_), floorDiv(y - oy_ - 1, k_)};
}

bool Painter::Whole(BlockAt b) const {
  const int64_t x = FirstColumn(b), y = FirstRow(b);
  return x >= 1 && x + k_ - 1 <= g_.Width() && y >= 1 && y + k_ - 1 <= g_.Height();
}

// Needs more than half the tiles, so 3 of 4 when k is 2. The Whole test comes first because the
// loop reads tiles without a bounds check.
bool Painter::IsIn(BlockAt b) const {
  if (!Whole(b)) return false;
  int64_t count = 0;
  for (int64_t i = 0; i < k_; ++i)
    for (int64_t j = 0; j < k_; ++j)
      count += inTerrain(g_.At(FirstColumn(b) + j, FirstRow(b) + i).Layers[0]) ? 1 : 0;
  return 2 * count > k_ * k_;
}

// Tiles off the map count as dry but stay in the total, so a block with half its tiles outside is
// not water.
bool Painter::Water(BlockAt b) const {
  int64_t count = 0;
  for (int64_t i = 0; i < k_; ++i)
    for (int64_t j = 0; j < k_; ++j) {
      const int64_t x = FirstColumn(b) + j, y = FirstRow(b) + i;
      if (g_.InBounds(x, y) && IsWet(g_.At(x, y).Layers[0])) ++count;
    }
  return 2 * count > k_ * k_;
}

// Scans the block and the ring of tiles around it, corners included.
bool Painter::ByWater(BlockAt b) const {
  for (int64_t y = FirstRow(b) - 1; y <= FirstRow(b) + k_; ++y)
    for (int64_t x = FirstColumn(b) - 1; x <= FirstColumn(b) + k_; ++x)
      if (g_.InBounds(x, y) && IsWet(g_.At(x, y).Layers[0])) return true;
  return false;
}

// Continues a sheet pattern already on the map: nearby tiles vote for the offset they fit, and the
// winner is kept per ground, so tiles laid later cannot shift it.
int64_t Painter::TextureAt(const Ground& ground, int64_t x, int64_t y) {
  if (!sheetUsable(ground)) return Texture(ground, x, y);
  const auto rows = Items(ground.Sheet);
  const int64_t r = int64_t(rows.size()), c = int64_t(rows.front().size());
  auto found = starts_.find(&ground);
  if (found == starts_.end()) {
    std::unordered_map<int64_t, std::pair<int64_t, int64_t>> first;
    // Runs backwards so that a graphic repeated in the sheet ends up with its first position.
    for (int64_t i = r - 1; i >= 0; --i)
      for (int64_t j = c - 1; j >= 0; --j) first[rows[size_t(i)][size_t(j)]] = {i, j};
    std::map<std::pair<int64_t, int64_t>, int64_t> counts;  // (row offset, column offset)
    for (int64_t ty = near_[1]; ty <= near_[3]; ++ty)
      for (int64_t tx = near_[0]; tx <= near_[2]; ++tx) {
        const auto at = first.find(g_.At(tx, ty).Layers[0]);
        // Sheet row 2 of 4 found at y = 7 votes for offset 0, and the lookup below gives (7 + 0 -
        // 1) % 4 = 2 again.
        if (at != first.end())
          ++counts[{modPositive(at->second.first - ty + 1, r), modPositive(at->second.second - tx + 1, c)}];
      }
    std::pair<int64_t, int64_t> start{ground.X, ground.Y};
    int64_t most = 0;
    // Offsets are keyed row first, but the start is stored column first, hence the swap. Without
    // votes the ground's own X and Y stand.
    for (const auto& [offset, n] : counts)
      if (n > most) most = n, start = {offset.second, offset.first};
    found = starts_.emplace(&ground, start).first;
  }
  const auto [sx, sy] = found->second;
  const int64_t row = modPositive(int64_t((__int128(y) + sy - 1) % r), r);
  const int64_t col = modPositive(int64_t((__int128(x) + sx - 1) % c), c);
  return rows[size_t(row)][size_t(col)];
}

// Tells whether a blocked tile owes it to something other than its ground. Layers from the third
// up decide first; a graphic on the second layer alone does not count.
bool Painter::ObjectBlocks(const grid::Tile& tile) const {
  if (!tile.Blocked) return false;
  if (std::any_of(tile.Layers.begin() + 2, tile.Layers.end(), [](uint32_t g) { return g != 0; })) return true;
  if (tile.Layers[1] != 0) return false;
  if (const Ground* g = groundOf(tile.Layers[0]); g && (g->Category == "agua" || g->Blocked > 50))
    return false;
  return !IsWet(tile.Layers[0]);
}

void Painter::Lay(BlockAt o, bool inside, bool forced, const Block* piece, const Ground& around) {
  const bool road = !t_.Water && (t_.Pieces || t_.ID == "camino");
  const auto at = [](const List<int64_t>& list, size_t p) {
    return list && p < list->size() ? (*list)[p] : 0;
  };
  for (int64_t i = 0; i < k_; ++i)
    for (int64_t j = 0; j < k_; ++j) {
      const int64_t x = FirstColumn(o) + j, y = FirstRow(o) + i;
      if (!g_.InBounds(x, y)) continue;
      const size_t p = size_t(i * k_ + j);
      grid::Tile tile = g_.At(x, y);
      // Must be read before the layers change, since it judges the tile by its old graphics.
      const bool b0 = ObjectBlocks(tile);
      const int64_t g1 = piece ? at(piece->G1, p) : 0, g2 = piece ? at(piece->G2, p) : 0;
      const bool mark = piece && p < piece->Blocked.size() && piece->Blocked[p] == '1';
      const int64_t tr = piece ? at(piece->Trigger, p) : 0;
      const int64_t old1 = tile.Layers[0];
      if (g1 != 0) {
        // Outside the terrain, unforced, other grounds stay untouched: just the terrain's own
        // graphics and old edge pieces are replaced.
        tile.Layers[0] = uint32_t(g1);
      } else if (inside ? (forced || !inTerrain(old1) || isPieceGraphic(old1))
                        : (forced || inTerrain(old1) || isPieceGraphic(old1))) {
        tile.Layers[0] = uint32_t(TextureAt(inside ? fill_ : around, x, y));
      }
      if (g2 != 0) {
        tile.Layers[1] = uint32_t(g2);
      } else if ((forced && inside) || isPieceGraphic(tile.Layers[1])) {
        tile.Layers[1] = 0;
      }
      if (piece && (inside || g1 != 0 || g2 != 0)) {
        // A road's own inside stays walkable whatever the piece marks, unless an object blocks it.
        tile.Blocked = b0 || (mark && !(inside && road));
      } else if (forced) {
        tile.Blocked = b0 || (inside && fill_.Blocked > 50);
      }
      if (tr != 0) {
        tile.Trigger = uint8_t(tr);
      } else if (forced || piece) {
        if (tile.Trigger == 10 || tile.Trigger == 12 || tile.Trigger == 16 || tile.Trigger == 17 ||
            tile.Trigger == 18)
          tile.Trigger = 0;
      }
      // Group shares override the flag set above. One graphic at 90 or more blocks the tile;
      // unblocking needs each graphic in a group at 10 or less and no blocking object. Shares of 5
      // and 40 leave the flag as it was.
      if (nb_ != nullptr) {
        bool grouped = false, free = true, heavy = false;
        for (uint32_t g : tile.Layers) {
          if (g == 0) continue;
          const int32_t group = nb_->GroupOf(g);
          if (group < 0) {
            // The scan goes on, as a later layer may still be heavy.
            free = false;
            continue;
          }
          const auto share = nb_->Blocked.find(group);
          const int64_t blocked = share == nb_->Blocked.end() ? 0 : share->second;
          if (blocked >= 90) {
            heavy = true;
            break;
          }
          grouped = true;
          if (blocked > 10) free = false;
        }
        if (heavy)
          tile.Blocked = true;
        else if (free && grouped && !b0)
          tile.Blocked = false;
      }
      g_.Set(x, y, tile);
      // The first write starts the box at its own tile; merging with the empty box would stretch
      // it to column and row 1.
      if (dirty_[0] > dirty_[2]) dirty_ = {x, y, x, y};
      dirty_ = {std::min(dirty_[0], x), std::min(dirty_[1], y), std::max(dirty_[2], x),
                std::max(dirty_[3], y)};
    }
}

}  // namespace tarvik::terreno
