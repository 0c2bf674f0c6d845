/*
 * Builds the index of which ground groups the rules put side by side, and counts how many seams of
 * a painted area contradict it. Rules::Neighbours builds the index on first use and keeps it in
 * the rule set's IndexSlot; Cuts then compares the grid with a snapshot and looks up each changed
 * tile's seams in it. Group names become numbers during the build, so those lookups compare
 * integers.
 */
#include "model/terreno/neighbours.h"

#include <vector>

#include <fmt/format.h>

namespace tarvik::terreno {
namespace {

// Puts a in the high half, b above the lowest bit and the direction in that bit: (2, 3, 1) has 2
// in the high half and 7 in the low. Group numbers must not be negative, so Cuts leaves before
// packing a -1.
uint64_t packPair(int32_t a, int32_t b, int dir) {
  return uint64_t(uint32_t(a)) << 32 | uint64_t(uint32_t(b)) << 1 | uint64_t(dir);
}

}  // namespace

IndexSlot::IndexSlot() : state_(std::make_unique<State>()) {}
// A copy starts with an empty slot: a once_flag cannot be copied, and the copied rules may be
// edited before their index is built.
IndexSlot::IndexSlot(const IndexSlot&) : IndexSlot() {}
IndexSlot& IndexSlot::operator=(const IndexSlot&) {
  state_ = std::make_unique<State>();
  return *this;
}
IndexSlot::IndexSlot(IndexSlot&& other) noexcept : state_(std::move(other.state_)) {
  // The source gets a fresh state, so it can still be asked for an index after the move.
  other.state_ = std::make_unique<State>();
}
IndexSlot& IndexSlot::operator=(IndexSlot&& other) noexcept {
  std::swap(state_, other.state_);
  return *this;
}
IndexSlot::~IndexSlot() = default;

Neighbourhood Neighbourhood::Build(const Rules& rules) {
  Neighbourhood n;
  std::unordered_map<std::string, int32_t> numbers;
  const auto number = [&](const std::string& name) {
    // The number is the size of Names before the push, which keeps it equal to the name's position
    // there.
    const auto [it, added] = numbers.try_emplace(name, int32_t(n.Names.size()));
    if (added) n.Names.push_back(name);
    return it->second;
  };
  for (const Beside& b : Items(rules.BesideGroups)) {
    const int32_t g = number(b.Group);
    for (const Span& s : Items(b.Graphics)) n.Spans.push_back({s, g});
    // Direction 0 means right and 1 means below, and the group order matters: g is the left or
    // upper one. Cuts must pack its pairs the same way.
    for (const std::string& right : Items(b.Right)) n.Pairs.insert(packPair(g, number(right), 0));
    for (const std::string& below : Items(b.Below)) n.Pairs.insert(packPair(g, number(below), 1));
    for (const auto& p : Items(b.Pairs)) n.Same.insert({p[0], p[1], p[2]});
    n.Blocked[g] = b.Blocked;
  }
  for (const Terrain& t : Items(rules.Terrains))
    for (const Edge& e : Items(t.Edges))
      for (const Block& v : Items(e.Blocks))
        for (int64_t graphic : Items(v.G1))
          if (graphic != 0) n.Pieces.insert(graphic);
  return n;
}

// Returns null when the rules hold no neighbour groups, and Apply then skips the seam test.
// Concurrent first calls build once; later edits to the rules do not reach an index already built.
const Neighbourhood* Rules::Neighbours() const {
  if (Items(BesideGroups).empty()) return nullptr;
  IndexSlot::State& state = Index.Get();
  std::call_once(state.once,
                 [&] { state.index = std::make_unique<const Neighbourhood>(Neighbourhood::Build(*this)); });
  return state.index.get();
}

Neighbourhood::Seams Neighbourhood::Cuts(const grid::Grid& grid, std::span<const grid::Tile> snapshot,
                                         std::array<int64_t, 4> area) const {
  Seams seams;
  const int64_t w = grid.Width(), h = grid.Height();
  if (snapshot.size() != grid.TileCount() || area[0] > area[2] || area[1] > area[3]) return seams;
  // Every seam's first tile lies in the area or one tile left of it or above it.
  const int64_t cx = area[0] - 1, cy = area[1] - 1, cw = area[2] - cx + 1;
  std::vector<uint8_t> considered(size_t(cw * (area[3] - cy + 1)), 0);
  const auto layer1 = [&](int64_t x, int64_t y) { return int64_t(grid.At(x, y).Layers[0]); };
  const auto seam = [&](int64_t x, int64_t y, int dir) {
    const int64_t x2 = dir == 0 ? x + 1 : x, y2 = dir == 0 ? y : y + 1;
    if (x < 1 || y < 1 || x2 > w || y2 > h) return;
    uint8_t& marks = considered[size_t((y - cy) * cw + (x - cx))];
    // Two changed tiles side by side both ask for the seam between them; one bit per direction
    // makes it count once.
    if (marks & (1u << dir)) return;
    marks |= uint8_t(1u << dir);
    const int64_t a = layer1(x, y), b = layer1(x2, y2);
    if (a == 0 || b == 0) return;
    // Counted before the groups are known, so a seam with an ungrouped graphic adds to the total
    // but not to the cuts.
    ++seams.Counted;
    const int32_t ga = GroupOf(a), gb = GroupOf(b);
    if (ga < 0 || gb < 0) return;
    // Different groups need a learned pair in this direction. Within one group a seam is cut only
    // if an edge piece takes part and that exact pair of graphics was not learned.
    if (ga != gb) {
      if (!Pairs.contains(packPair(ga, gb, dir))) ++seams.Cut;
    } else if ((Pieces.contains(a) || Pieces.contains(b)) && !Same.contains({a, b, dir})) {
      ++seams.Cut;
    }
  };
  for (int64_t y = std::max<int64_t>(1, area[1]); y <= std::min(h, area[3]); ++y)
    for (int64_t x = std::max<int64_t>(1, area[0]); x <= std::min(w, area[2]); ++x) {
      const size_t i = grid.Index(x, y);
      if (grid.AtIndex(i).Layers[0] == snapshot[i].Layers[0]) continue;
      seam(x - 1, y, 0);
      seam(x, y, 0);
      seam(x, y - 1, 1);
      seam(x, y, 1);
    }
  return seams;
}

Error CutError(const Rules& rules, const Terrain& terrain, std::string_view category, int64_t cut,
               int64_t counted) {
  return Errorf(
      kNoEdges,
      "{}: los mapas de {} no tienen bordes de {} que peguen con este {} (quedarían {} de {} juntas "
      "cortadas); probá en otro lugar, sobre otro suelo",
      kNoEdgesText, rules.Base, terrain.ID, category, cut, counted);
}

}  // namespace tarvik::terreno
