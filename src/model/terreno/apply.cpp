// Painting requests: the checks, the choice of the fill ground by the seam test, one attempt per
// fill, the blocks of an area or a route, and the re-laying of shores after land is painted.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "foundation/text/unicode.h"
#include "foundation/text/words.h"
#include "model/terreno/painter.h"

namespace tarvik::terreno {
namespace {

constexpr std::string_view kNoWholeBlock = "el área no tiene ningún bloque entero dentro del mapa";

// What one fill attempt left: its report and the tile rectangle it may have written, as x1, y1,
// x2, y2 inclusive. The start value has x1 above x2, which grow and restore read as empty.
struct Attempt {
  Painted result;
  std::array<int64_t, 4> dirty{1, 1, 0, 0};
};

// Widens `into` to hold both rectangles. An empty `into` is replaced outright, because a minimum
// with its 1, 1 corner would stretch the result to the map's corner.
void grow(std::array<int64_t, 4>& into, const std::array<int64_t, 4>& area) {
  if (area[0] > area[2]) return;
  if (into[0] > into[2]) {
    into = area;
    return;
  }
  into = {std::min(into[0], area[0]), std::min(into[1], area[1]), std::max(into[2], area[2]),
          std::max(into[3], area[3])};
}

// Copies the rectangle back row by row. The snapshot must come from this same grid and the area
// must lie on the map, since its corners go straight into Index.
void restore(grid::Grid& grid, std::span<const grid::Tile> snapshot, const std::array<int64_t, 4>& area) {
  if (area[0] > area[2]) return;
  const auto tiles = grid.MutableTiles();
  if (tiles.size() != snapshot.size()) return;
  for (int64_t y = area[1]; y <= area[3]; ++y) {
    const size_t from = grid.Index(area[0], y), to = grid.Index(area[2], y) + 1;
    std::copy(snapshot.begin() + ptrdiff_t(from), snapshot.begin() + ptrdiff_t(to),
              tiles.begin() + ptrdiff_t(from));
  }
}

// Whole blocks of the tiles: those they mostly cover, or every one they touch.
std::vector<BlockAt> blocksOf(const Painter& p, std::span<const Point> tiles, bool all) {
  std::unordered_map<BlockAt, int64_t, BlockHash> counts;
  for (const Point& t : tiles) ++counts[p.BlockOf(t.X, t.Y)];
  std::vector<BlockAt> touched, covered;
  const int64_t k = p.Side();
  for (const auto& [b, n] : counts) {
    if (!p.Whole(b)) continue;
    touched.push_back(b);
    // Half a block is enough: with side 2 two tiles of four count as covered, with side 3 it takes
    // five of nine.
    if (2 * n >= k * k) covered.push_back(b);
  }
  // If no block reaches half, the touched ones stand in, so a small area still paints. The sort
  // replaces the hash map's arbitrary order with a repeatable one.
  std::vector<BlockAt>& out = (all || covered.empty()) ? touched : covered;
  std::sort(out.begin(), out.end());
  // `out` is a reference, so a plain return would copy the vector.
  return std::move(out);
}

// The map tiles of a path `width` wide through on-map points, as blocks of side 1 in row order.
// Each leg's stamps sweep two rectangles, so the path's tiles on the map are their union.
std::vector<BlockAt> routeTiles(const Painter& p, const grid::Grid& grid, std::span<const Point> points,
                                int64_t width) {
  const int64_t w = grid.Width(), h = grid.Height();
  // From any on-map point a brush of 2 * max(w, h) + 1 already covers the whole map, so the cap
  // loses no tile and keeps huge widths from overflowing the sums below.
  const int64_t brush = std::clamp<int64_t>(width, 1, 2 * std::max(w, h) + 1);
  // An even brush reaches one tile further right and down: width 2 gives 0 to 1, width 3 gives -1
  // to 1.
  const int64_t a = (1 - brush) / 2, e = brush / 2;
  // The spare row and column on each side take the closing marks at w + 1 and h + 1, and give the
  // summing step zeros to read left of and above tile (1, 1).
  std::vector<int32_t> diff(size_t((w + 2) * (h + 2)), 0);
  const auto mark = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    x1 = std::max<int64_t>(x1, 1), y1 = std::max<int64_t>(y1, 1), x2 = std::min(x2, w), y2 = std::min(y2, h);
    if (x1 > x2 || y1 > y2) return;
    const auto at = [&](int64_t x, int64_t y) -> int32_t& { return diff[size_t(y * (w + 2) + x)]; };
    // Marks just the four corners, so a rectangle costs the same at any size; the running sum
    // further down turns them into +1 on each tile inside and 0 outside.
    ++at(x1, y1), --at(x2 + 1, y1), --at(x1, y2 + 1), ++at(x2 + 1, y2 + 1);
  };
  mark(points[0].X + a, points[0].Y + a, points[0].X + e, points[0].Y + e);
  for (size_t i = 1; i < points.size(); ++i) {
    const Point from = points[i - 1], to = points[i];
    mark(std::min(from.X, to.X) + a, from.Y + a, std::max(from.X, to.X) + e, from.Y + e);
    mark(to.X + a, std::min(from.Y, to.Y) + a, to.X + e, std::max(from.Y, to.Y) + e);
  }
  std::vector<BlockAt> blocks;
  for (int64_t y = 1; y <= h; ++y)
    for (int64_t x = 1; x <= w; ++x) {
      const size_t i = size_t(y * (w + 2) + x);
      // Sums in place, which works only in row order: the left, upper and upper-left cells must
      // already hold their totals. Overlapping rectangles give counts above 1, hence the test for
      // more than 0.
      diff[i] += diff[i - 1] + diff[i - size_t(w + 2)] - diff[i - size_t(w + 2) - 1];
      if (diff[i] > 0) blocks.push_back(p.BlockOf(x, y));
    }
  return blocks;
}

std::vector<BlockAt> routeBlocks(const Painter& p, const grid::Grid& grid, const Terrain& terrain,
                                 std::span<const Point> points) {
  // The terrain's width applies to blocks of side 1. Larger blocks are joined by a path one block
  // wide, walked in block coordinates.
  if (p.Side() == 1) return routeTiles(p, grid, points, terrain.Width);
  std::vector<Point> corners;
  for (const Point& pt : points) {
    const BlockAt b = p.BlockOf(pt.X, pt.Y);
    corners.push_back({b.x, b.y});
  }
  std::vector<BlockAt> blocks;
  for (const Point& b : Route(corners, 1))
    if (p.Whole({b.X, b.Y})) blocks.push_back({b.X, b.Y});
  return blocks;
}

// Lays the water blocks around freshly painted land again, so their shore pieces match the new
// neighbour. It does nothing without a water terrain or when the painted terrain is that water.
void reshore(const Rules& rules, grid::Grid& grid, Painter& painted, const Painted& result,
             std::array<int64_t, 4>& dirty) {
  const Terrain* water = rules.WaterTerrain();
  if (water == nullptr || water == &painted.TerrainOf()) return;
  const auto found = rules.Find(water->ID);
  if (!found) return;
  Painter q(rules, *water, *found->G, grid);
  q.SetNear(painted.Near());
  q.DecideByIsIn();
  const int64_t m = 2 * painted.Side();
  std::vector<BlockAt> kept;
  BlockSet seen;
  for (int64_t y = result.Y1 - m; y <= result.Y2 + m; ++y)
    for (int64_t x = result.X1 - m; x <= result.X2 + m; ++x) {
      const BlockAt b = q.BlockOf(x, y);
      // The insert comes first, so a block reached through several of its tiles is judged once.
      // Whole drops blocks that the margin reaches beyond the map.
      if (seen.insert(b).second && q.Whole(b) && q.IsIn(b)) kept.push_back(b);
    }
  // Laying starts after all blocks are gathered, so the selection does not see tiles written here.
  // Mask 255 means all eight neighbours are inside, and such a block needs no edge piece.
  for (const BlockAt& b : kept) {
    const uint8_t d = q.MaskOf(b);
    const Block* piece = d == 255 ? nullptr : q.EdgeFor(b, true, d, q.OtherAt(b, 0)).piece;
    q.Lay(b, true, false, piece, painted.Fill());
  }
  // Without this, the seam test and a later restore would miss the relaid shore.
  grow(dirty, q.Dirty());
}

Result<Attempt> paintWith(const Rules& rules, grid::Grid& grid, const Terrain& terrain, const Ground& fill,
                          const Paint& request, std::span<const Point> points,
                          std::span<const grid::Tile> snapshot) {
  Painter p(rules, terrain, fill, grid);
  if (p.Side() > std::min(grid.Width(), grid.Height())) return Fail("{}", kNoWholeBlock);
  p.NearArea(points);
  p.AlignNear();
  // A given origin replaces the aligned offset, and must do so before tiles are turned into
  // blocks. The double modulo keeps it in 0 to k - 1: with k = 3, -2 becomes 1.
  if (request.Origin) {
    const int64_t k = p.Side();
    p.SetOffset(((request.Origin->X % k) + k) % k, ((request.Origin->Y % k) + k) % k);
  }
  const std::vector<BlockAt> blocks = request.Route.empty() ? blocksOf(p, request.Tiles, request.Path)
                                                            : routeBlocks(p, grid, terrain, request.Route);
  if (blocks.empty()) return Fail("{}", kNoWholeBlock);
  Attempt attempt;
  auto run = p.Run(blocks, request.Remove, snapshot);
  // Read before the error check, because a failed run may have written tiles that restore has to
  // undo.
  attempt.dirty = p.Dirty();
  if (!run) {
    restore(grid, snapshot, attempt.dirty);
    return Fail(run.error());
  }
  attempt.result = std::move(*run);
  attempt.result.Fill = fill.Group;
  if (!terrain.Water) reshore(rules, grid, p, attempt.result, attempt.dirty);
  return attempt;
}

}  // namespace

Result<Painted> Apply(const Rules& rules, grid::Grid& grid, const Paint& request) {
  TRY(const Rules::Found found, rules.Find(request.Terrain));
  const std::span<const Point> points = request.Route.empty() ? request.Tiles : request.Route;
  if (points.empty()) return Fail("el área no tiene tiles");
  if (points.size() > kMaxPoints) return Fail("se pintan hasta {} tiles por pedido", kMaxPoints);
  for (const Point& pt : points)
    if (!grid.InBounds(pt.X, pt.Y))
      return Fail("{},{} está fuera del mapa ({} por {})", pt.X, pt.Y, grid.Width(), grid.Height());

  std::vector<const Ground*> fills;
  // Naming the terrain itself tries its groups in order: the first ground found is taken as it is,
  // later ones need a non-empty Sheet. Naming a group gives that single fill.
  if (text::EqualFold(text::TrimSpace(request.Terrain), found.T->ID)) {
    for (const std::string& group : Items(found.T->Groups))
      if (const Ground* g = rules.FindGround(group); g && (fills.empty() || !Items(g->Sheet).empty()))
        fills.push_back(g);
  } else {
    fills.push_back(found.G);
  }
  const Neighbourhood* nb = rules.Neighbours();
  const std::vector<grid::Tile> snapshot(grid.Tiles().begin(), grid.Tiles().end());
  std::optional<Neighbourhood::Seams> best;
  std::string lastGround;
  for (const Ground* fill : fills) {
    // An error here ends the whole request; further fills are tried only after a failed seam test.
    TRY(Attempt attempt, paintWith(rules, grid, *found.T, *fill, request, points, snapshot));
    if (nb == nullptr) return std::move(attempt.result);
    const Neighbourhood::Seams seams = nb->Cuts(grid, snapshot, attempt.dirty);
    const double c = double(seams.Cut), s = double(seams.Counted);
    // Accepts up to 8 percent cut seams: of 100 counted, 7 pass and 9 do not. An attempt with no
    // counted seam passes too.
    if (!(s > 0 && c > 0.08 * s)) return std::move(attempt.result);
    // Compares the cut shares by cross-multiplying; both counts are above zero here, and a tie
    // keeps the earlier fill.
    if (!best || c * double(best->Counted) < double(best->Cut) * s) best = seams;
    lastGround = attempt.result.Ground;
    // The next fill must start from the original tiles, and a refused request must leave them.
    restore(grid, snapshot, attempt.dirty);
  }
  if (!best) return Fail("{}", kNoWholeBlock);
  return Fail(CutError(rules, *found.T, rules.CategoryOfGroup(lastGround), best->Cut, best->Counted));
}

Result<BlockGrid> Blocks(const Rules& rules, const grid::Grid& grid, std::string_view terrain,
                         const std::vector<Point>& tiles) {
  TRY(const Rules::Found found, rules.Find(terrain));
  if (tiles.empty()) return Fail("el área no tiene tiles");
  grid::Grid view = grid;  // shares the tiles; nothing is written
  Painter p(rules, *found.T, *found.G, view);
  p.NearArea(tiles);
  // A block larger than the map is not aligned, and the terrain's own offset is reported instead.
  if (p.Side() <= std::min(grid.Width(), grid.Height())) p.AlignNear();
  if (!p.Aligned()) return BlockGrid{p.Side(), found.T->X, found.T->Y};
  return BlockGrid{p.Side(), p.OffsetX(), p.OffsetY()};
}

std::vector<Point> Route(std::span<const Point> points, int64_t width) {
  const int64_t w = std::max<int64_t>(width, 1);
  const int64_t a = (1 - w) / 2, e = w / 2;
  std::vector<Point> path;
  struct PointHash {
    // The hexadecimal constant is unsigned, so the product wraps instead of overflowing a signed
    // number.
    size_t operator()(const Point& p) const { return std::hash<int64_t>()(p.X * 0x9e3779b97f4a7c15 ^ p.Y); }
  };
  std::unordered_set<Point, PointHash> seen;
  const auto stamp = [&](int64_t x, int64_t y) {
    for (int64_t dy = a; dy <= e; ++dy)
      for (int64_t dx = a; dx <= e; ++dx) {
        const Point t{x + dx, y + dy};
        if (seen.insert(t).second) path.push_back(t);
      }
  };
  if (points.empty()) return path;
  stamp(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) {
    const Point p = points[i - 1], q = points[i];
    stamp(p.X, p.Y);
    // Starts one step past p and ends on q.X; the column walk then runs at q.X, which makes the
    // corner lie on p's row.
    for (int64_t x = p.X; x != q.X;) {
      x += q.X > x ? 1 : -1;
      stamp(x, p.Y);
    }
    for (int64_t y = p.Y; y != q.Y;) {
      y += q.Y > y ? 1 : -1;
      stamp(q.X, y);
    }
  }
  return path;
}

}  // namespace tarvik::terreno
