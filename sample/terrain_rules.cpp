/*
 * Turns the sample maps into terrain rules by counting what stands beside what. A fixed table of
 * kinds sorts a first-layer graphic into grass, sand, path or water, and a kind's index in it is
 * shared by the tallies. A pass over the maps fills them: tiles seen and blocked, groups to the
 * right and below, pairs of pieces, and border shapes with their variants. A pass over the table
 * then turns them into rules. Sorted sets and maps hold the tallies, so the same maps give the
 * same output order.
 */
#include "sample/terrain_rules.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace tarvik::sample {
namespace {

using terreno::Span;

// One ground of the maps and the terrain painted with it, if any.
struct Kind {
  std::string group, category, terrain;  // terrain empty: a ground only
  std::vector<int64_t> fills;            // the ground's own graphics
  std::vector<Span> spans;               // everything the kind covers (fills and pieces)
  std::vector<Span> overlays;            // its pieces laid over the tiles beside it
  bool water = false;
};

// The span of a set's own-tile pieces and the span of its overlays.
Span inSpan(const EdgeSet& set) {
  // Starts at 0, so a set without own-tile pieces and with a positive First gives a span that ends
  // before it begins and covers nothing.
  int64_t last = 0;
  for (const auto& [mask, g] : set.In) last = std::max(last, g);
  return {set.First, last};
}
Span outSpan(const EdgeSet& set) {
  // An empty set leaves first above last, a span no graphic can fall in.
  int64_t first = INT64_MAX, last = 0;
  for (const auto& [mask, g] : set.Out) first = std::min(first, g), last = std::max(last, g);
  return {first, last};
}

std::vector<Kind> kinds(const Terrain& t, const Edges& e) {
  const Span sandIn = inSpan(e.SandGrass), pathIn = inSpan(e.PathGrass);
  // The order matters twice: kindOf takes the first match, and terrains seen equally often keep it
  // in the result. Grass has no terrain and no spans, so it is matched by its fills and gets no
  // border shapes of its own.
  return {
      {"pasto", "pasto", "", {t.Grass.begin(), t.Grass.end()}, {}, {}, false},
      {"arena",
       "arena",
       "arena",
       {t.Sand[0], t.Sand[1]},
       {{t.Sand[0], t.Sand[0]}, {t.Sand[1], t.Sand[1]}, sandIn},
       {outSpan(e.SandGrass)},
       false},
      {"tierra",
       "tierra",
       "camino",
       {t.Path[0], t.Path[1]},
       {{t.Path[0], t.Path[0]}, {t.Path[1], t.Path[1]}, pathIn},
       {outSpan(e.PathGrass)},
       false},
      {"agua",
       "agua",
       "agua",
       {t.Water},
       {{t.WaterFirst, t.WaterLast}, {e.WaterFirst, e.WaterLast}},
       {outSpan(e.WaterGrass)},
       true},
  };
}

bool covers(const std::vector<Span>& spans, int64_t g) {
  return std::ranges::any_of(spans, [&](const Span& s) { return g >= s[0] && g <= s[1]; });
}

// The kind whose fills or spans hold a graphic, or -1.
int kindOf(const std::vector<Kind>& all, int64_t g) {
  for (size_t i = 0; i < all.size(); ++i)
    if (std::ranges::find(all[i].fills, g) != all[i].fills.end() || covers(all[i].spans, g)) return int(i);
  return -1;
}

// Clockwise from the tile above; the place in the list is the bit in the mask. A sand tile with
// sand only above and to the right has bits 0 and 2 set: 1 + 4 = 5.
constexpr std::array<std::array<int, 2>, 8> kAround{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

using EdgeKey = std::tuple<bool, uint8_t, std::string, int64_t>;        // in, mask, other, phase
using Variant = std::pair<std::vector<int64_t>, std::vector<int64_t>>;  // G1, G2; both empty: the fill

}  // namespace

terreno::Rules LearnTerrain(const Terrain& t, const Edges& e, std::span<const SampleMap> maps) {
  const std::vector<Kind> all = kinds(t, e);
  std::vector<std::map<EdgeKey, std::map<Variant, int64_t>>> edges(all.size());
  std::vector<int64_t> seen(all.size(), 0), blocked(all.size(), 0);
  std::vector<std::set<std::string>> right(all.size()), below(all.size());
  std::vector<std::set<std::array<int64_t, 3>>> pairs(all.size());
  // A graphic that belongs to the kind without being one of its plain fills.
  const auto isPiece = [&](int k, int64_t g) {
    return k >= 0 && std::ranges::find(all[size_t(k)].fills, g) == all[size_t(k)].fills.end();
  };
  for (const SampleMap& m : maps) {
    const grid::Grid& g = m.Tiles;
    const auto layer1 = [&](int64_t x, int64_t y) { return int64_t(g.At(x, y).Layers[0]); };
    for (int64_t y = 1; y <= g.Height(); ++y)
      for (int64_t x = 1; x <= g.Width(); ++x) {
        const int64_t here = layer1(x, y);
        const int k = kindOf(all, here);
        if (k < 0) continue;
        ++seen[size_t(k)];
        if (g.At(x, y).Blocked) ++blocked[size_t(k)];
        // Looks only right and below, so each touching pair is met once, from its left or upper
        // tile.
        for (int dir = 0; dir < 2; ++dir) {
          const int64_t nx = x + (dir == 0), ny = y + (dir == 1);
          if (!g.InBounds(nx, ny)) continue;
          const int64_t there = layer1(nx, ny);
          const int n = kindOf(all, there);
          if (n < 0) continue;
          (dir == 0 ? right : below)[size_t(k)].insert(all[size_t(n)].group);
          // Kept only where a piece takes part: two plain fills side by side say nothing about
          // which pieces join. The last number is 0 for right, 1 for below.
          if (n == k && (isPiece(k, here) || isPiece(k, there))) pairs[size_t(k)].insert({here, there, dir});
        }
        // Border shapes, for each terrain, on tiles whose eight neighbours are all on the map.
        if (x == 1 || y == 1 || x == g.Width() || y == g.Height()) continue;
        // One tile is looked at once for each terrain: grass between sand and water is an outside
        // tile of both.
        for (size_t ti = 0; ti < all.size(); ++ti) {
          if (all[ti].terrain.empty()) continue;
          const bool in = int(ti) == k;
          uint8_t mask = 0;
          std::map<std::string, int64_t> others;
          for (size_t i = 0; i < kAround.size(); ++i) {
            const int n = kindOf(all, layer1(x + kAround[i][0], y + kAround[i][1]));
            if (n == int(ti))
              mask |= uint8_t(1u << i);
            else if (n >= 0)
              ++others[all[size_t(n)].category];
          }
          // A terrain tile ringed by its own kind, or an outside tile that touches none of it, is
          // no border.
          if (in ? mask == 255 : mask == 0) continue;
          std::string other = in ? std::string() : all[size_t(k)].category;
          // An inside tile takes the commonest foreign category around it. On a tie the
          // alphabetically first wins, since the map is sorted and only a higher count replaces
          // the choice: agua 2 and pasto 2 give agua.
          if (in) {
            int64_t most = 0;
            for (const auto& [category, count] : others)
              if (count > most) most = count, other = category;
          }
          // Still empty when the foreign neighbours of an inside tile are all graphics of no kind.
          if (other.empty()) continue;
          Variant variant;
          // Where the border shows no piece the variant stays empty, and that is counted as a
          // variant too.
          if (in && isPiece(k, here)) variant.first = {here};
          const int64_t over = int64_t(g.At(x, y).Layers[1]);
          if (!in && covers(all[ti].overlays, over)) variant.second = {over};
          // A tile beside two grounds shows the overlay of one: it says nothing of the other's.
          const auto otherOverlay = [&](const Kind& kind) {
            return &kind != &all[ti] && covers(kind.overlays, over);
          };
          if (!in && std::ranges::any_of(all, otherOverlay)) continue;
          // The phase is the parity of both coordinates, 0 to 3: x = 5, y = 2 gives 1 + 0 = 1, and
          // x = 4, y = 3 gives 0 + 2 = 2.
          ++edges[ti][{in, mask, other, (x % 2) + 2 * (y % 2)}][variant];
        }
      }
  }

  terreno::Rules rules;
  rules.Base = "ferrow";
  std::vector<terreno::Terrain> terrains;
  std::vector<terreno::Ground> grounds;
  std::vector<terreno::Beside> beside;
  for (size_t i = 0; i < all.size(); ++i) {
    const Kind& kind = all[i];
    grounds.push_back({.Group = kind.group,
                       .Category = kind.category,
                       .Period = 1,
                       .Phases = std::vector<std::vector<int64_t>>{kind.fills},
                       .Seen = seen[i]});
    // A kind without spans, grass here, gets a span of one graphic for each fill.
    std::vector<Span> spans = kind.spans;
    if (spans.empty())
      for (int64_t f : kind.fills) spans.push_back({f, f});
    // Whole percent, rounded down: 1 blocked of 3 seen gives 33. A kind that never appears gets 0
    // instead of a division by zero.
    const int64_t share = seen[i] == 0 ? 0 : blocked[i] * 100 / seen[i];
    beside.push_back({.Group = kind.group,
                      .Graphics = spans,
                      .Blocked = share,
                      .Right = std::vector<std::string>(right[i].begin(), right[i].end()),
                      .Below = std::vector<std::string>(below[i].begin(), below[i].end()),
                      .Pairs = std::vector<std::array<int64_t, 3>>(pairs[i].begin(), pairs[i].end())});
    // The ground and neighbour entries are already added by now; only paintable kinds go on to a
    // terrain.
    if (kind.terrain.empty()) continue;
    std::vector<terreno::Edge> learned;
    for (const auto& [key, variants] : edges[i]) {
      const auto& [in, mask, other, phase] = key;
      std::vector<terreno::Block> blocks;
      for (const auto& [pieces, n] : variants) {
        terreno::Block block{.N = n};
        if (!pieces.first.empty()) block.G1 = pieces.first;
        if (!pieces.second.empty()) block.G2 = pieces.second;
        blocks.push_back(std::move(block));
      }
      learned.push_back(
          {.In = in, .Mask = mask, .Other = other, .Phase = phase, .Blocks = std::move(blocks)});
    }
    terrains.push_back({.ID = kind.terrain,
                        .Groups = std::vector<std::string>{kind.group},
                        .Graphics = kind.spans,
                        .Block = 1,
                        .Width = kind.terrain == "camino" ? 3 : 0,
                        .Water = kind.water,
                        .Seen = seen[i],
                        .Edges = std::move(learned)});
  }
  // Most seen first. Only this list is reordered; grounds and neighbour groups stay in table
  // order.
  std::ranges::stable_sort(terrains, [](const auto& a, const auto& b) { return a.Seen > b.Seen; });
  rules.Terrains = std::move(terrains);
  rules.Grounds = std::move(grounds);
  rules.BesideGroups = std::move(beside);
  return rules;
}

}  // namespace tarvik::sample
