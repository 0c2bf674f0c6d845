/*
 * Turns rule sets numbered per pack into one rule set numbered for a whole game. gameRules builds
 * a GraphicMapping for each pack and runs that pack's sets through mapRules, whose helpers copy a
 * terrain, ground or neighbour group and replace its graphic numbers. The mapped sets then go to
 * Merge in pack order, and that order decides which terrain or ground is kept when two share a
 * name. Translation has to come before merging, since one number can stand for different graphics
 * in different packs. The sets passed in are left unchanged.
 */
#include "model/packs/merge.h"

#include <algorithm>
#include <set>

namespace tarvik::packs {
namespace {

using terreno::Span;

// Spans merged as intervals: a span is never walked number by number, so a pack's (1, 2^62)
// costs no more than (1, 2).
std::vector<Span> mergeIntervals(std::vector<Span> spans) {
  // Inverted spans have to go before the sweep, which takes each start as no greater than its end.
  // mapSpans counts on this, because clamping turns a span beyond the mapping inside out: with
  // Last 5, (7, 9) becomes (7, 5).
  std::erase_if(spans, [](const Span& s) { return s[0] > s[1]; });
  std::ranges::sort(spans);
  std::vector<Span> out;
  for (const Span& s : spans) {
    // With spans sorted by start, the next one can only touch the last one kept. Adjoining spans
    // join too: (1, 3) and (4, 6) become (1, 6). The INT64_MAX test comes first because adding 1
    // to that end would overflow.
    if (!out.empty() && (out.back()[1] == INT64_MAX || s[0] <= out.back()[1] + 1)) {
      // A span may lie inside the one before it: after (1, 9), a (2, 3) must not pull the end back
      // to 3.
      out.back()[1] = std::max(out.back()[1], s[1]);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

// A number of a graphic list: 0 stays 0.
std::optional<int64_t> mapCell(int64_t n, const GraphicMapping& mapping) {
  if (n == 0) return 0;
  if (n < 1 || n > mapping.Last) return std::nullopt;
  return mapping.Map(n);
}

// The spans clamped to the mapping's numbers, each number translated, 0 and failures left out.
std::vector<Span> mapSpans(std::span<const Span> spans, const GraphicMapping& mapping) {
  std::vector<int64_t> kept;
  std::vector<Span> clamped;
  for (const Span& s : spans) clamped.push_back({std::max<int64_t>(s[0], 1), std::min(s[1], mapping.Last)});
  // Merging first means overlapping spans ask Map once per number, and the walk takes at most Last
  // steps.
  for (const Span& s : mergeIntervals(std::move(clamped))) {
    for (int64_t n = s[0]; n <= s[1]; ++n) {
      if (const std::optional<int64_t> to = mapping.Map(n); to && *to != 0) kept.push_back(*to);
    }
  }
  // Neighbouring numbers may land far apart, so the runs are rebuilt from the results: 11, 12 and
  // 40 give (11, 12) and (40, 40).
  return Spans(std::move(kept));
}

// Absence has two levels: an empty outer optional means some number could not be translated, an
// empty inner one that the list was absent to begin with.
std::optional<terreno::List<int64_t>> mapList(const terreno::List<int64_t>& list,
                                              const GraphicMapping& mapping) {
  if (!list) return terreno::List<int64_t>();
  std::vector<int64_t> out;
  for (const int64_t n : *list) {
    const std::optional<int64_t> to = mapCell(n, mapping);
    if (!to) return std::nullopt;
    out.push_back(*to);
  }
  return terreno::List<int64_t>(std::move(out));
}

std::optional<terreno::Block> mapBlock(const terreno::Block& block, const GraphicMapping& mapping) {
  auto g1 = mapList(block.G1, mapping);
  auto g2 = mapList(block.G2, mapping);
  if (!g1 || !g2) return std::nullopt;
  terreno::Block out = block;
  out.G1 = std::move(*g1);
  out.G2 = std::move(*g2);
  return out;
}

// The terrain is kept whatever happens to its contents, so its graphics may end as a present but
// empty list. An edge goes when no block of it survives, or when it had none.
terreno::Terrain mapTerrain(const terreno::Terrain& terrain, const GraphicMapping& mapping) {
  terreno::Terrain out = terrain;
  if (terrain.Graphics) out.Graphics = mapSpans(*terrain.Graphics, mapping);
  if (!terrain.Edges) return out;
  out.Edges.emplace();
  for (const terreno::Edge& edge : *terrain.Edges) {
    std::vector<terreno::Block> blocks;
    for (const terreno::Block& block : terreno::Items(edge.Blocks)) {
      if (std::optional<terreno::Block> mapped = mapBlock(block, mapping))
        blocks.push_back(std::move(*mapped));
    }
    if (blocks.empty()) continue;
    terreno::Edge kept = edge;
    kept.Blocks = std::move(blocks);
    out.Edges->push_back(std::move(kept));
  }
  return out;
}

// A phase may lose some of its numbers, but one left with none drops the whole ground, as does
// having no phases. The sheet is stricter: one cell without a translation discards it together
// with X and Y, and the ground goes on without it.
std::optional<terreno::Ground> mapGround(const terreno::Ground& ground, const GraphicMapping& mapping) {
  terreno::Ground out = ground;
  if (terreno::Items(ground.Phases).empty()) return std::nullopt;
  for (std::vector<int64_t>& phase : *out.Phases) {
    std::vector<int64_t> kept;
    for (const int64_t n : phase) {
      if (const std::optional<int64_t> to = mapCell(n, mapping)) kept.push_back(*to);
    }
    if (kept.empty()) return std::nullopt;
    phase = std::move(kept);
  }
  if (out.Sheet) {
    bool whole = true;
    for (std::vector<int64_t>& row : *out.Sheet) {
      for (int64_t& cell : row) {
        const std::optional<int64_t> to = mapCell(cell, mapping);
        whole = whole && to.has_value();
        cell = to.value_or(0);
      }
    }
    if (!whole) {
      out.Sheet.reset();
      out.X = 0;
      out.Y = 0;
    }
  }
  return out;
}

// The group is dropped when none of its graphics translates. A pair needs both of its numbers, 0
// counting as translated, and its direction passes through untouched.
std::optional<terreno::Beside> mapBeside(const terreno::Beside& beside, const GraphicMapping& mapping) {
  terreno::Beside out = beside;
  out.Graphics = mapSpans(terreno::Items(beside.Graphics), mapping);
  if (out.Graphics->empty()) return std::nullopt;
  if (beside.Pairs) {
    out.Pairs.emplace();
    for (const auto& [a, b, direction] : *beside.Pairs) {
      const std::optional<int64_t> x = mapCell(a, mapping);
      const std::optional<int64_t> y = mapCell(b, mapping);
      if (x && y) out.Pairs->push_back({*x, *y, direction});
    }
  }
  return out;
}

// The sorted union of two lists of texts; absent only when both are.
terreno::List<std::string> unite(const terreno::List<std::string>& a, const terreno::List<std::string>& b) {
  if (!a && !b) return std::nullopt;
  std::vector<std::string> out = a.value_or(std::vector<std::string>{});
  for (const std::string& text : terreno::Items(b)) {
    if (std::ranges::find(out, text) == out.end()) out.push_back(text);
  }
  std::ranges::sort(out);
  return out;
}

// Only graphics, texts and pairs are combined; for the other fields the earlier group's values
// stand. Pairs are compared with their direction, so the same two numbers may appear once per
// direction.
void mergeBeside(terreno::Beside& into, const terreno::Beside& later) {
  std::vector<Span> spans(terreno::Items(into.Graphics).begin(), terreno::Items(into.Graphics).end());
  spans.insert(spans.end(), terreno::Items(later.Graphics).begin(), terreno::Items(later.Graphics).end());
  into.Graphics = mergeIntervals(std::move(spans));
  into.Right = unite(into.Right, later.Right);
  into.Below = unite(into.Below, later.Below);
  for (const auto& pair : terreno::Items(later.Pairs)) {
    if (!into.Pairs) into.Pairs.emplace();
    if (std::ranges::find(*into.Pairs, pair) == into.Pairs->end()) into.Pairs->push_back(pair);
  }
}

template <class T>
void sortBySeen(std::vector<T>& items) {
  std::ranges::stable_sort(items, [](const T& a, const T& b) { return a.Seen > b.Seen; });
}

}  // namespace

std::vector<Span> Spans(std::vector<int64_t> numbers) {
  std::ranges::sort(numbers);
  const auto [first, last] = std::ranges::unique(numbers);
  numbers.erase(first, last);
  std::vector<Span> out;
  for (const int64_t n : numbers) {
    if (!out.empty() && out.back()[1] != INT64_MAX && out.back()[1] + 1 == n) {
      out.back()[1] = n;
    } else {
      out.push_back({n, n});
    }
  }
  return out;
}

terreno::Rules mapRules(const terreno::Rules& rules, const GraphicMapping& mapping) {
  terreno::Rules out;
  out.Base = rules.Base;
  if (rules.Terrains) {
    out.Terrains.emplace();
    for (const terreno::Terrain& terrain : *rules.Terrains)
      out.Terrains->push_back(mapTerrain(terrain, mapping));
  }
  if (rules.Grounds) {
    out.Grounds.emplace();
    for (const terreno::Ground& ground : *rules.Grounds) {
      if (std::optional<terreno::Ground> mapped = mapGround(ground, mapping))
        out.Grounds->push_back(std::move(*mapped));
    }
  }
  if (rules.BesideGroups) {
    out.BesideGroups.emplace();
    for (const terreno::Beside& beside : *rules.BesideGroups) {
      if (std::optional<terreno::Beside> mapped = mapBeside(beside, mapping)) {
        out.BesideGroups->push_back(std::move(*mapped));
      }
    }
  }
  return out;
}

// The sets' own Base values are ignored in favour of the given one. The three lists are created up
// front, so they are present even when there are no sets.
terreno::Rules Merge(std::string_view base, std::span<const terreno::Rules> sets) {
  terreno::Rules out;
  out.Base = std::string(base);
  out.Terrains.emplace();
  out.Grounds.emplace();
  out.BesideGroups.emplace();
  std::set<std::string, std::less<>> terrains, grounds;
  for (const terreno::Rules& set : sets) {
    for (const terreno::Terrain& terrain : terreno::Items(set.Terrains)) {
      if (terrains.insert(terrain.ID).second) out.Terrains->push_back(terrain);
    }
    for (const terreno::Ground& ground : terreno::Items(set.Grounds)) {
      if (grounds.insert(ground.Group).second) out.Grounds->push_back(ground);
    }
    for (const terreno::Beside& beside : terreno::Items(set.BesideGroups)) {
      const auto found = std::ranges::find(*out.BesideGroups, beside.Group, &terreno::Beside::Group);
      if (found == out.BesideGroups->end()) {
        out.BesideGroups->push_back(beside);
      } else {
        mergeBeside(*found, beside);
      }
    }
  }
  // Terrains stay in merge order here; gameRules sorts them itself afterwards.
  sortBySeen(*out.Grounds);
  return out;
}

terreno::Rules gameRules(const Table& table, std::span<const Pack> packs) {
  std::vector<terreno::Rules> mapped;
  for (const Pack& pack : packs) {
    const std::vector<std::string>& ids = pack.Terrain.IDs;
    // Graphic number n of a pack names ids[n - 1]. The lambda refers to ids and table without
    // copying them, which holds because the mapping is used up within this turn of the loop.
    const GraphicMapping mapping{std::ssize(ids), [&](int64_t n) -> std::optional<int64_t> {
                                   if (n < 1 || n > std::ssize(ids)) return std::nullopt;
                                   return table.AnyGraphic(ids[n - 1]);
                                 }};
    for (const terreno::Rules& rules : pack.Terrain.Reglas) mapped.push_back(mapRules(rules, mapping));
  }
  terreno::Rules merged = Merge(table.Juego, mapped);
  sortBySeen(*merged.Terrains);
  return merged;
}

}  // namespace tarvik::packs
