// The neighbour-group index of a rule set: the group of each graphic, which groups the maps put
// side by side, which pairs of one group touch, and how often each group's tiles are blocked. The
// painter judges an attempt by the seams it cuts and sets blocked flags by group with it.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "model/grid/grid.h"
#include "model/terreno/rules.h"

namespace tarvik::terreno {

struct Neighbourhood {
  // Group names are numbered in the order met, so seams compare integers.
  struct Spanned {
    Span span;
    int32_t group;
  };
  std::vector<Spanned> Spans;          // a later group wins for a graphic both cover
  std::vector<std::string> Names;      // group number -> name
  std::unordered_set<uint64_t> Pairs;  // (group, group, direction) packed
  std::unordered_set<int64_t> Pieces;  // G1 graphics of every edge variant
  struct Triple {
    int64_t a, b, dir;
    friend bool operator==(const Triple&, const Triple&) = default;
  };
  struct TripleHash {
    size_t operator()(const Triple& t) const {
      return std::hash<int64_t>()(t.a * 1000003 ^ t.b * 31 ^ t.dir);
    }
  };
  std::unordered_set<Triple, TripleHash> Same;
  std::unordered_map<int32_t, int64_t> Blocked;  // group number -> blocked share

  static Neighbourhood Build(const Rules& rules);
  // The group number of a graphic, or -1.
  int32_t GroupOf(int64_t graphic) const {
    for (auto it = Spans.rbegin(); it != Spans.rend(); ++it)
      if (graphic >= it->span[0] && graphic <= it->span[1]) return it->group;
    return -1;
  }
  struct Seams {
    int64_t Cut = 0;
    int64_t Counted = 0;
  };
  // The seams of the tiles whose layer-1 graphic differs from the snapshot, within the rows
  // and columns of `area` (x1, y1, x2, y2; tiles outside it equal the snapshot).
  Seams Cuts(const grid::Grid& grid, std::span<const grid::Tile> snapshot, std::array<int64_t, 4> area) const;
};

struct IndexSlot::State {
  std::once_flag once;
  std::unique_ptr<const Neighbourhood> index;
};

Error CutError(const Rules& rules, const Terrain& terrain, std::string_view category, int64_t cut,
               int64_t counted);

}  // namespace tarvik::terreno
