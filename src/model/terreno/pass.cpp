// One paint pass: decide which blocks near the paint are inside the terrain, close gaps and
// slivers, reach out to water for beaches, and lay every visited block's tiles.
#include <algorithm>

#include "model/terreno/painter.h"

namespace tarvik::terreno {

// An earlier decision wins, including one that Slivers turned round. Otherwise a painted block is
// inside when painting and outside when removing, and any other block is left to IsIn. With
// byIsIn_ set the marks are not consulted at all.
bool Painter::Inside(BlockAt b) {
  if (byIsIn_) return IsIn(b);
  const uint8_t marks = marks_.Get(b);
  if (marks & BlockMarks::kDecided) return (marks & BlockMarks::kInside) != 0;
  const bool inside = (marks & BlockMarks::kMine) ? !remove_ : IsIn(b);
  decide(b, inside);
  return inside;
}

// Bit i stands for kAround[i]: inside neighbours at places 0 and 2 give 1 + 4 = 5. Run reads 255
// as wholly surrounded.
uint8_t Painter::MaskOf(BlockAt b) {
  uint8_t mask = 0;
  for (size_t i = 0; i < kAround.size(); ++i)
    if (Inside({b.x + kAround[i][0], b.y + kAround[i][1]})) mask |= uint8_t(1u << i);
  return mask;
}

bool Painter::ToWater(BlockAt c) {
  if (!isBeach_ || Water(c)) return false;
  constexpr std::array<std::array<int, 2>, 4> kSides{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  for (const auto& [dx, dy] : kSides) {
    // The terrain must lie right behind c. For c at (5,5) and side (1,0), block (4,5) has to be
    // inside before (6,5) and beyond are tried.
    if (!Inside({c.x - dx, c.y - dy})) continue;
    // Integer division sets the reach: two blocks when k_ is 1, one when it is 2, none when it is
    // larger.
    for (int64_t j = 1; j <= 2 / k_; ++j) {
      const BlockAt step{c.x + j * dx, c.y + j * dy};
      if (!Whole(step) || Inside(step)) break;
      if (Water(step)) return true;
    }
  }
  return false;
}

std::vector<BlockAt> Painter::Slivers(std::span<const BlockAt> blocks) {
  const std::vector<BlockAt> cands = nearBlocks(blocks, [&](BlockAt c) { return !mine(c) && Whole(c); });
  std::vector<BlockAt> changed;
  // Later candidates see a flip at once; another pass lets earlier ones react to it. A pass
  // without flips ends the loop, and eight passes are the ceiling.
  for (int pass = 0; pass < 8; ++pass) {
    bool any = false;
    for (const BlockAt& c : cands) {
      const bool in = Inside(c);
      const bool n = Inside({c.x, c.y - 1}), e = Inside({c.x + 1, c.y}), s = Inside({c.x, c.y + 1}),
                 w = Inside({c.x - 1, c.y});
      bool flip = false;
      // Removing drops a strip one block wide, with both opposite sides outside. Painting fills a
      // gap one block wide, with both opposite sides inside, or a block that ToWater accepts.
      if (remove_)
        flip = in && ((!n && !s) || (!e && !w));
      else
        flip = !in && ((n && s) || (e && w) || ToWater(c));
      if (!flip) continue;
      decide(c, !in);
      changed.push_back(c);
      any = true;
    }
    if (!any) break;
  }
  return changed;
}

const Ground& Painter::Around(std::span<const BlockAt> blocks) const {
  std::map<const Ground*, int64_t> counts;
  // A tile within two blocks of several painted blocks is counted once for each of them, so ground
  // close to much of the paint weighs more.
  for (const BlockAt& b : blocks)
    for (int64_t dy = -2; dy <= 2; ++dy)
      for (int64_t dx = -2; dx <= 2; ++dx) {
        const BlockAt n{b.x + dx, b.y + dy};
        if (mine(n) || !Whole(n)) continue;
        for (int64_t i = 0; i < k_; ++i)
          for (int64_t j = 0; j < k_; ++j) {
            const int64_t g = g_.At(FirstColumn(n) + j, FirstRow(n) + i).Layers[0];
            const Ground* ground = groundOf(g);
            if (ground && !inTerrain(g) && !isPieceGraphic(g)) ++counts[ground];
          }
      }
  // For a terrain that is not water, any dry ground beats water: 40 water tiles and 3 of grass
  // give grass. Water can still win when nothing else was counted.
  const bool dry =
      !t_.Water && std::ranges::any_of(counts, [](const auto& c) { return c.first->Category != "agua"; });
  const Ground* best = nullptr;
  int64_t most = 0;
  for (const auto& [ground, n] : counts) {
    if (dry && ground->Category == "agua") continue;
    // The map is ordered by address, so equal counts are settled by the smaller Group to keep the
    // result steady.
    if (best == nullptr || n > most || (n == most && ground->Group < best->Group)) best = ground, most = n;
  }
  if (best) return *best;
  const auto grounds = Items(r_.Grounds);
  for (const Ground& g : grounds)
    if (g.Category != t_.ID && g.Category != "agua") return g;
  return grounds.empty() ? fill_ : grounds.front();
}

Result<Painted> Painter::Run(std::span<const BlockAt> blocks, bool remove,
                             std::span<const grid::Tile> snapshot) {
  Painted result;
  result.Terrain = t_.ID;
  result.Block = k_;
  result.X1 = result.Y1 = std::numeric_limits<int64_t>::max();
  result.X2 = result.Y2 = std::numeric_limits<int64_t>::min();
  for (const BlockAt& b : blocks) {
    result.X1 = std::min(result.X1, FirstColumn(b));
    result.Y1 = std::min(result.Y1, FirstRow(b));
    result.X2 = std::max(result.X2, FirstColumn(b) + k_ - 1);
    result.Y2 = std::max(result.Y2, FirstRow(b) + k_ - 1);
  }
  result.Painted = int64_t(blocks.size()) * k_ * k_;
  remove_ = remove;
  marks_.Reset(blocks, 8);
  // Inside reads kMine, so these marks must be set before Slivers asks about any block.
  for (const BlockAt& b : blocks) marks_.Set(b, BlockMarks::kMine);
  std::vector<BlockAt> visit;
  const auto add = [&](BlockAt b) {
    if (marks_.Has(b, BlockMarks::kVisit)) return;
    marks_.Set(b, BlockMarks::kVisit);
    visit.push_back(b);
  };
  const auto withNeighbours = [&](BlockAt b) {
    add(b);
    for (const auto& [dx, dy] : kAround)
      if (const BlockAt n{b.x + dx, b.y + dy}; Whole(n)) add(n);
  };
  for (const BlockAt& b : blocks) withNeighbours(b);
  for (const BlockAt& b : Slivers(blocks)) withNeighbours(b), marks_.Set(b, BlockMarks::kForced);

  const Ground& around = Around(blocks);
  const auto category = CategoryNumber(around.Category);
  // The pass stops here before Lay has touched a block.
  if (!category || !has_.contains(*category)) return Fail(Missing(around.Category));
  result.Ground = around.Group;
  if (t_.Water) {
    TRY(const auto off, Fit(blocks, *category));
    for (const BlockAt& b : off) withNeighbours(b), marks_.Set(b, BlockMarks::kForced);
  }

  // Sorting makes the laying order independent of the order in which blocks were given or added.
  std::sort(visit.begin(), visit.end());
  for (const BlockAt& o : visit) {
    const bool u = Inside(o);
    const uint8_t v = MaskOf(o);
    const bool forced = marks_.Has(o, BlockMarks::kMine | BlockMarks::kForced);
    // Water outside the terrain stays as it is unless the block was painted or forced.
    if (!u && !forced && Water(o)) continue;
    // An inside block needs an edge unless its eight neighbours are inside too. An outside one
    // needs it when some neighbour is inside, but beside water only if the terrain is itself
    // water.
    const bool needs = u ? v != 255 : (v != 0 && (t_.Water || !ByWater(o)));
    Choice choice;
    if (needs) {
      ++result.Edges;
      choice = EdgeFor(o, u, v, OtherAt(o, *category));
      if (choice.approximate) ++result.Nearest;
    }
    Lay(o, u, forced, choice.piece, around);
  }

  const auto& d = Dirty();
  for (int64_t y = d[1]; y <= d[3]; ++y)
    for (int64_t x = d[0]; x <= d[2]; ++x) {
      const size_t i = g_.Index(x, y);
      const grid::Tile now = g_.AtIndex(i);
      // Tiles beyond the end of the snapshot are not compared, so an empty snapshot reports no
      // changes.
      if (i >= snapshot.size() || now == snapshot[i]) continue;
      ++result.Changed;
      const std::string old = r_.CategoryOf(snapshot[i].Layers[0]);
      if (!old.empty() && old != t_.ID && old != around.Category && old != r_.CategoryOf(now.Layers[0]))
        ++result.Replaced[old];
    }
  // Looks one block past the painted box for water tiles that carry a graphic in the third layer
  // or above.
  for (int64_t y = result.Y1 - k_; y <= result.Y2 + k_; ++y)
    for (int64_t x = result.X1 - k_; x <= result.X2 + k_; ++x) {
      if (!g_.InBounds(x, y)) continue;
      const grid::Tile tile = g_.At(x, y);
      if (g_.IsWater(tile) &&
          std::any_of(tile.Layers.begin() + 2, tile.Layers.end(), [](uint32_t g) { return g != 0; }))
        result.Covered.push_back({x, y});
    }
  return result;
}

}  // namespace tarvik::terreno
