// Edge pieces: the category across a border, the candidate variants with their weights, the
// choice among them, and the water shapes that no learned piece can border.
#include <algorithm>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "model/terreno/painter.h"

namespace tarvik::terreno {
namespace {

// The even bits of a neighbour mask, which stand for the four sides; the odd bits are the corners.
constexpr uint8_t kSides = 0x55;

// A sum can overflow only when both terms have the same sign, so the sign of b tells which limit
// to return.
int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return sum;
}

int64_t saturatingMul(int64_t a, int64_t b) {
  int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product))
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return product;
}

// Two variants count as one when they would lay the same graphics, blocked flags and triggers.
// Their sighting counts N may differ, and Ways adds those up.
bool sameWay(const Block& a, const Block& b) {
  return Items(a.G1).size() == Items(b.G1).size() && std::ranges::equal(Items(a.G1), Items(b.G1)) &&
         std::ranges::equal(Items(a.G2), Items(b.G2)) && a.Blocked == b.Blocked &&
         std::ranges::equal(Items(a.Trigger), Items(b.Trigger));
}

// One digit per tile for which layers are drawn, whatever the graphic: 1 for G1, 2 for G2, 3 for
// both. G1 {5, 0} with G2 {0, 7} gives "12". A shorter list counts as zeros.
std::string drawing(const Block& v) {
  const auto g1 = Items(v.G1), g2 = Items(v.G2);
  std::string d(std::max(g1.size(), g2.size()), '0');
  for (size_t p = 0; p < d.size(); ++p)
    d[p] = char('0' + (p < g1.size() && g1[p] != 0 ? 1 : 0) + (p < g2.size() && g2[p] != 0 ? 2 : 0));
  return d;
}

int64_t total(std::span<const Weighed> ways) {
  int64_t sum = 0;
  for (const Weighed& w : ways) sum = saturatingAdd(sum, w.w);
  return sum;
}

// The variant hash: the same block always makes the same choice.
uint32_t blockHash(uint32_t x, uint32_t y) { return Mix(x, y, 0x52e2c3abu); }

}  // namespace

// Picks a variant in three steps: the drawing with the largest total weight, then its variants
// close to the heaviest, then a weighted draw from the block's hash. Expects the variants heaviest
// first, as Ways returns them; gives null for an empty list.
const Block* Choose(std::span<const Weighed> variants, uint32_t x, uint32_t y) {
  if (variants.empty()) return nullptr;
  // The variants of the most common drawing.
  std::vector<std::string> drawings;
  std::map<std::string, int64_t> totals;
  for (const Weighed& w : variants) {
    drawings.push_back(drawing(*w.v));
    totals[drawings.back()] = saturatingAdd(totals[drawings.back()], w.w);
  }
  std::string best = drawings.front();
  // On equal totals the drawing that sorts first wins, so the result does not depend on the order
  // of the variants.
  for (const auto& [d, n] : totals)
    if (n > totals[best] || (n == totals[best] && d < best)) best = d;
  std::vector<Weighed> kept;
  for (size_t i = 0; i < variants.size(); ++i)
    if (drawings[i] == best) kept.push_back(variants[i]);
  // Keeps the leading variants that weigh more than half of the first: 6 and 4 both stay, since 8
  // exceeds 6, while 9 and 2 leave only the 9. The count stops at the first lighter one, which is
  // why the order matters.
  size_t count = 1;
  while (count < kept.size() && saturatingMul(kept[count].w, 2) > kept.front().w) ++count;
  // Summed wide, so that large weights cannot wrap to a sum of 0; all weights 0 take the first.
  int64_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum = saturatingAdd(sum, std::max<int64_t>(kept[i].w, 0));
  if (sum == 0) return kept.front().v;
  int64_t r = int64_t(uint64_t(blockHash(x, y)) % uint64_t(sum));
  // Walks down the weights until r falls below zero. With weights 6 and 4 the sum is 10; r = 7
  // leaves 1 after the first and -3 after the second, so the second is taken.
  for (size_t i = 0; i < count; ++i) {
    if (__builtin_sub_overflow(r, kept[i].w, &r))
      r = kept[i].w > 0 ? -1 : std::numeric_limits<int64_t>::max();
    if (r < 0) return kept[i].v;
  }
  return kept.front().v;
}

std::optional<int16_t> Painter::CategoryNumber(std::string_view category) const {
  const auto it = cats_.find(category);
  if (it == cats_.end()) return std::nullopt;
  return it->second;
}

// The category that block b's edge has to meet: the most frequent layer-1 ground among whole
// neighbouring blocks outside the shape, not counting the terrain's own graphics or edge pieces.
// The fallback answers when no numbered category is found.
int16_t Painter::OtherAt(BlockAt b, int16_t fallback) {
  // Land beside water skips the count: it borders water if such edges were learned, and otherwise
  // gets no category, for which Ways finds no pieces.
  if (!t_.Water && ByWater(b)) {
    const auto agua = CategoryNumber("agua");
    return agua && has_.contains(*agua) ? *agua : kNoCategory;
  }
  std::map<std::string, int64_t, std::less<>> counts;
  for (const auto& [dx, dy] : kAround) {
    const BlockAt n{b.x + dx, b.y + dy};
    if (!Whole(n) || Inside(n)) continue;
    for (int64_t i = 0; i < k_; ++i)
      for (int64_t j = 0; j < k_; ++j) {
        const int64_t g = g_.At(FirstColumn(n) + j, FirstRow(n) + i).Layers[0];
        const Ground* ground = groundOf(g);
        if (ground && !inTerrain(g) && !isPieceGraphic(g)) ++counts[ground->Category];
      }
  }
  int64_t most = 0;
  int16_t answer = fallback;
  // The map runs in name order and the comparison is strict, so a tie goes to the name that sorts
  // first.
  for (const auto& [category, n] : counts) {
    const auto number = CategoryNumber(category);
    if (number && n > most) most = n, answer = *number;
  }
  return answer;
}

// Collects the learned variants for one side of the border, a mask and a category, merged when
// alike and sorted heaviest first. `loose` accepts masks that agree on the four sides and differ
// in the corners.
std::vector<Weighed> Painter::Ways(bool in, uint8_t mask, int16_t c, int phase, bool loose) const {
  std::vector<Weighed> ways;
  if (c == kNoCategory) return ways;
  // A category without learned edges of its own uses those filed under 0. kAnyCategory does the
  // reverse and takes every key except 0.
  if (c != kAnyCategory && !has_.contains(c)) c = 0;
  for (const auto& [key, variants] : edges_) {
    if (key.in != in) continue;
    if (c == kAnyCategory ? key.other == 0 : key.other != c) continue;
    if (key.mask != mask && !(loose && (key.mask & kSides) == (mask & kSides))) continue;
    // A matching phase counts four times: 5 sightings in the phase and 1 outside it weigh 21.
    const int64_t w = key.phase == phase ? 4 : 1;
    for (const Block* v : variants) {
      const int64_t weight = saturatingMul(w, v->N);
      const auto same = std::ranges::find_if(ways, [&](const Weighed& g) { return sameWay(*g.v, *v); });
      if (same != ways.end())
        same->w = saturatingAdd(same->w, weight);
      else
        ways.push_back({v, weight});
    }
  }
  // The graphics break ties in weight, so Choose gets the same order on each run.
  std::ranges::stable_sort(ways, [](const Weighed& a, const Weighed& b) {
    if (a.w != b.w) return a.w > b.w;
    const auto a2 = Items(a.v->G2), b2 = Items(b.v->G2);
    if (!std::ranges::equal(a2, b2)) return std::ranges::lexicographical_compare(a2, b2);
    return std::ranges::lexicographical_compare(Items(a.v->G1), Items(b.v->G1));
  });
  return ways;
}

// Only inside blocks of water have substitutes: their own category if learned, then any category,
// then 0. Other blocks stay with the category given.
std::vector<int16_t> Painter::candidates(bool in, int16_t c) const {
  if (t_.Water && in) {
    if (c > 0 && has_.contains(c)) return {c, kAnyCategory, 0};
    return {kAnyCategory, 0};
  }
  return {c};
}

// Looks for a piece of the exact mask first, then one matching on the sides. `approximate` is true
// whenever the exact pass failed, even if no piece is returned.
Choice Painter::EdgeFor(BlockAt b, bool in, uint8_t mask, int16_t c) const {
  const auto cands = candidates(in, c);
  for (int16_t cand : cands) {
    const int64_t threshold = (t_.Pieces || (t_.Water && in && cand == kAnyCategory)) ? 3 : 10;
    // The threshold is checked with kAnyPhase, so it measures plain sightings; the phase bonus
    // enters only in the choice that follows.
    if (total(Ways(in, mask, cand, kAnyPhase, false)) < threshold) continue;
    // With side 1 the phase is the parity of column and row, 0 to 3: at offset 0, block (2, 3)
    // gives 1 + 2 * 0 = 1. Larger blocks pass -1.
    const int phase = k_ == 1 ? int(((ox_ + b.x + 1) % 2) + 2 * ((oy_ + b.y + 1) % 2)) : -1;
    return {Choose(Ways(in, mask, cand, phase, false), shiftX(b.x), shiftY(b.y)), false};
  }
  // Only corners set this mask apart from a full or an empty surrounding, so the block goes
  // without a piece.
  if ((in && (mask & kSides) == kSides) || (!in && (mask & kSides) == 0)) return {nullptr, true};
  for (int16_t cand : cands) {
    const auto ways = Ways(in, mask, cand, kAnyPhase, true);
    if (total(ways) >= 10) return {Choose(ways, shiftX(b.x), shiftY(b.y)), true};
  }
  return {nullptr, true};
}

bool Painter::Known(bool in, uint8_t mask, int16_t c) const {
  if ((in && (mask & kSides) == kSides) || (!in && (mask & kSides) == 0)) return true;
  return std::ranges::any_of(
      candidates(in, c), [&](int16_t cand) { return total(Ways(in, mask, cand, kAnyPhase, true)) >= 10; });
}

// Drops inside blocks whose shape has no known edge and returns them. When removing, any whole
// block nearby may be dropped, not just those this paint decided.
Result<std::vector<BlockAt>> Painter::Fit(std::span<const BlockAt> blocks, int16_t fallback) {
  std::vector<BlockAt> cands =
      nearBlocks(blocks, [&](BlockAt c) { return Whole(c) && (remove_ || mine(c)); });
  std::sort(cands.begin(), cands.end());
  std::vector<BlockAt> off;
  // Dropping a block changes its neighbours' masks and can make them unfit in turn, so the scan
  // repeats until nothing changes, 16 times at most.
  for (int pass = 0; pass < 16; ++pass) {
    bool changed = false;
    for (const BlockAt& c : cands) {
      if (!Inside(c)) continue;
      const uint8_t mask = MaskOf(c);
      if (mask == 255 || Known(true, mask, OtherAt(c, fallback))) continue;
      decide(c, false);
      off.push_back(c);
      changed = true;
    }
    if (!changed) break;
  }
  // A paint that lost all its requested blocks is an error; a removal may end with none inside.
  if (!remove_ && std::ranges::none_of(blocks, [&](const BlockAt& b) { return Inside(b); }))
    return Fail(
        kNoEdges,
        "{}: los mapas de {} no tienen {} de esa forma ni tan chico; pintá un área más grande y redondeada",
        kNoEdgesText, r_.Base, t_.ID);
  return off;
}

Error Painter::Missing(std::string_view category) const {
  const auto meets = t_.Meets();
  if (!meets.empty())
    return Errorf(
        kNoEdges,
        "{}: los mapas de {} no ponen {} junto a {}, así que no hay piezas para ese borde; {} va junto a: {}",
        kNoEdgesText, r_.Base, t_.ID, category, t_.ID, fmt::join(meets, ", "));
  return Errorf(
      kNoEdges,
      "{}: los mapas de {} no ponen {} junto a {}, ni junto a ningún suelo lo bastante seguido como para "
      "aprender sus bordes",
      kNoEdgesText, r_.Base, t_.ID, category);
}

}  // namespace tarvik::terreno
