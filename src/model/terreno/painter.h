// The painter's working record for one attempt with one fill ground: the block grid, the lookups
// built from the terrain and the rules, and the pass state that decides which blocks end up
// inside the terrain.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/grid/grid.h"
#include "model/terreno/neighbours.h"
#include "model/terreno/paint.h"
#include "model/terreno/rules.h"

namespace tarvik::terreno {

struct BlockAt {
  int64_t x = 0;
  int64_t y = 0;
  friend bool operator==(const BlockAt&, const BlockAt&) = default;
  // Row, then column.
  friend bool operator<(const BlockAt& a, const BlockAt& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }
};
struct BlockHash {
  size_t operator()(const BlockAt& b) const { return std::hash<int64_t>()(b.x * 0x9e3779b97f4a7c15 ^ b.y); }
};
using BlockSet = std::unordered_set<BlockAt, BlockHash>;

// Flags kept per block during a pass: in a flat table over the box around the painted blocks,
// in a hash map beyond it.
class BlockMarks {
 public:
  static constexpr uint8_t kMine = 1, kForced = 2, kDecided = 4, kInside = 8, kSeen = 16, kVisit = 32;
  void Reset(std::span<const BlockAt> blocks, int64_t margin);
  uint8_t Get(BlockAt b) const {
    if (const int64_t i = index(b); i >= 0) return dense_[size_t(i)];
    const auto it = rest_.find(b);
    return it == rest_.end() ? 0 : it->second;
  }
  bool Has(BlockAt b, uint8_t flag) const { return (Get(b) & flag) != 0; }
  void Set(BlockAt b, uint8_t flags, uint8_t clear = 0) {
    if (const int64_t i = index(b); i >= 0) {
      dense_[size_t(i)] = uint8_t((dense_[size_t(i)] & ~clear) | flags);
      return;
    }
    uint8_t& v = rest_[b];
    v = uint8_t((v & ~clear) | flags);
  }

 private:
  int64_t index(BlockAt b) const {
    const int64_t x = b.x - x0_, y = b.y - y0_;
    return x >= 0 && x < w_ && y >= 0 && y < h_ ? y * w_ + x : -1;
  }
  int64_t x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
  std::vector<uint8_t> dense_;
  std::unordered_map<BlockAt, uint8_t, BlockHash> rest_;
};

// The neighbour offsets, bit i of a mask for neighbour i: north, then clockwise.
inline constexpr std::array<std::array<int, 2>, 8> kAround{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

// Category numbers asked for besides the terrain's own: any non-empty one, none at all, and the
// phase that weighs every variant alike.
inline constexpr int16_t kAnyCategory = -1;
inline constexpr int16_t kNoCategory = -3;
inline constexpr int kAnyPhase = -2;

struct EdgeKey {
  bool in = false;
  uint8_t mask = 0;
  int16_t other = 0;
  int8_t phase = 0;
  friend bool operator==(const EdgeKey&, const EdgeKey&) = default;
};

struct Weighed {
  const Block* v;
  int64_t w;
};

struct Choice {
  const Block* piece = nullptr;
  bool approximate = false;
};

class Painter {
 public:
  Painter(const Rules& rules, const Terrain& terrain, const Ground& fill, grid::Grid& grid);

  int64_t Side() const { return k_; }
  int64_t OffsetX() const { return ox_; }
  int64_t OffsetY() const { return oy_; }
  // Sets the offset; the block numbers then count from it.
  void SetOffset(int64_t ox, int64_t oy);
  bool Aligned() const { return aligned_; }  // the offset is no longer the terrain's own
  const Ground& Fill() const { return fill_; }
  const Terrain& TerrainOf() const { return t_; }
  const std::array<int64_t, 4>& Near() const { return near_; }
  void SetNear(const std::array<int64_t, 4>& near) { near_ = near; }
  // Tiles written since it was made: x1, y1, x2, y2 (empty when x1 > x2).
  const std::array<int64_t, 4>& Dirty() const { return dirty_; }

  void NearArea(std::span<const Point> points);
  void AlignNear();

  BlockAt BlockOf(int64_t x, int64_t y) const;
  int64_t FirstColumn(BlockAt b) const { return b.x * k_ + ox_ + 1; }
  int64_t FirstRow(BlockAt b) const { return b.y * k_ + oy_ + 1; }
  bool Whole(BlockAt b) const;
  bool IsIn(BlockAt b) const;
  bool IsWet(int64_t graphic) const { return wet_ != nullptr && wet_->Holds(graphic); }
  bool Water(BlockAt b) const;
  bool ByWater(BlockAt b) const;

  // The pass (paint) and its steps.
  Result<Painted> Run(std::span<const BlockAt> blocks, bool remove, std::span<const grid::Tile> snapshot);
  bool Inside(BlockAt b);
  uint8_t MaskOf(BlockAt b);
  std::vector<BlockAt> Slivers(std::span<const BlockAt> blocks);
  bool ToWater(BlockAt c);
  const Ground& Around(std::span<const BlockAt> blocks) const;
  void Lay(BlockAt o, bool inside, bool forced, const Block* piece, const Ground& around);
  bool ObjectBlocks(const grid::Tile& tile) const;
  int64_t TextureAt(const Ground& ground, int64_t x, int64_t y);

  // Edge pieces.
  int16_t OtherAt(BlockAt b, int16_t fallback);
  std::vector<Weighed> Ways(bool in, uint8_t mask, int16_t c, int phase, bool loose) const;
  Choice EdgeFor(BlockAt b, bool in, uint8_t mask, int16_t c) const;
  bool Known(bool in, uint8_t mask, int16_t c) const;
  Result<std::vector<BlockAt>> Fit(std::span<const BlockAt> blocks, int16_t fallback);
  Error Missing(std::string_view category) const;
  std::optional<int16_t> CategoryNumber(std::string_view category) const;

  // Only for shore re-laying: decisions come from IsIn.
  void DecideByIsIn() { byIsIn_ = true; }

 private:
  std::vector<int16_t> candidates(bool in, int16_t c) const;
  bool mine(BlockAt b) const { return marks_.Has(b, BlockMarks::kMine); }
  void decide(BlockAt b, bool inside) {
    marks_.Set(b, uint8_t(BlockMarks::kDecided | (inside ? BlockMarks::kInside : 0)), BlockMarks::kInside);
  }
  // Each block within two blocks of one of `blocks`, once, in the order met, that `keep` accepts.
  template <class Keep>
  std::vector<BlockAt> nearBlocks(std::span<const BlockAt> blocks, Keep keep) {
    std::vector<BlockAt> near;
    for (const BlockAt& b : blocks)
      for (int64_t dy = -2; dy <= 2; ++dy)
        for (int64_t dx = -2; dx <= 2; ++dx)
          if (const BlockAt c{b.x + dx, b.y + dy}; !marks_.Has(c, BlockMarks::kSeen) && keep(c)) {
            marks_.Set(c, BlockMarks::kSeen);
            near.push_back(c);
          }
    for (const BlockAt& c : near) marks_.Set(c, 0, BlockMarks::kSeen);
    return near;
  }
  bool isPieceGraphic(int64_t g) const { return g != 0 && pieces_.contains(g); }
  bool inTerrain(int64_t g) const { return t_.Holds(g); }
  const Ground* groundOf(int64_t g) const;
  uint32_t shiftX(int64_t bx) const { return uint32_t(bx) + shiftX_; }
  uint32_t shiftY(int64_t by) const { return uint32_t(by) + shiftY_; }

  const Rules& r_;
  const Terrain& t_;
  const Ground& fill_;
  const Neighbourhood* nb_;
  grid::Grid& g_;
  int64_t k_ = 1;
  int64_t ox_ = 0, oy_ = 0;
  // The terrain's own offset is kept within 0..k-1; the block numbers it would give differ from
  // these by a whole number of blocks, kept here modulo 2^32 for the variant hash.
  uint32_t shiftX_ = 0, shiftY_ = 0;
  std::unordered_set<int64_t> pieces_;
  std::unordered_map<int64_t, const Ground*> grounds_;
  std::vector<std::pair<EdgeKey, std::vector<const Block*>>> edges_;
  std::map<std::string, int16_t, std::less<>> cats_;
  std::set<int16_t> has_;
  bool isBeach_ = false;
  const Terrain* wet_ = nullptr;
  std::array<int64_t, 4> near_{1, 1, 0, 0};
  std::map<const Ground*, std::pair<int64_t, int64_t>> starts_;
  std::array<int64_t, 4> dirty_{1, 1, 0, 0};

  // Pass state.
  bool remove_ = false;
  bool byIsIn_ = false;
  bool aligned_ = false;
  BlockMarks marks_;
};

// The position hash of textures and edge pieces; they differ only in the salt.
uint32_t Mix(uint32_t x, uint32_t y, uint32_t salt);

// Whether a variant can be laid on blocks of side k: its lists k by k, its numbers fit a tile.
bool Layable(const Block& v, int64_t k);
const Block* Choose(std::span<const Weighed> variants, uint32_t x, uint32_t y);

}  // namespace tarvik::terreno
