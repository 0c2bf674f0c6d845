// What a game master's editor asks of the world beside the map edits: the things near them, and
// a trip to a creature.
#include <algorithm>
#include <cstdlib>

#include "sample/standin/world.h"

namespace tarvik::standin {
namespace {

// The larger of the two axis differences, so a diagonal step counts as one: 53, 52 lies 3 from 50,
// 50, as max(3, 2). The operands widen to int first, so a difference may be negative until abs
// takes its size.
uint16_t apart(uint16_t ax, uint16_t ay, uint16_t bx, uint16_t by) {
  return uint16_t(std::max(std::abs(int(ax) - int(bx)), std::abs(int(ay) - int(by))));
}

}  // namespace

std::vector<World::Near> World::Around(uint32_t id, uint16_t reach, size_t limit) const {
  std::lock_guard lock(mutex_);
  const auto me = players_.find(id);
  // An id with no player has no tile to measure from, so the list is empty.
  if (me == players_.end()) return {};
  const Player& p = me->second;
  const Land& here = lands_.at(p.Map);
  std::vector<Near> out;
  const auto add = [&](std::string kind, uint16_t num, std::string name, uint16_t x, uint16_t y,
                       uint16_t amount) {
    const uint16_t dist = apart(x, y, p.X, p.Y);
    if (dist <= reach) out.push_back({std::move(kind), num, std::move(name), x, y, amount, dist});
  };
  for (const auto& [cid, c] : here.Creatures) add("npc", c.Kind->Number, c.Kind->Name, c.X, c.Y, 0);
  for (const auto& [other, o] : players_)
    if (other != id && o.Map == p.Map) add("player", 0, o.Name, o.X, o.Y, 0);
  for (const auto& [tile, item] : here.Ground) {
    const ItemKind* kind = scenery_.Item(item.Item);
    add("item", item.Item, kind != nullptr ? kind->Name : "", item.X, item.Y, item.Amount);
  }
  // The stable sort keeps the order of gathering among equal distances: creatures, then players,
  // then ground items. The cut to limit comes after it, so what is dropped is the farthest.
  std::ranges::stable_sort(out, [](const Near& a, const Near& b) { return a.Dist < b.Dist; });
  if (out.size() > limit) out.resize(limit);
  return out;
}

bool World::ToCreature(uint32_t id, uint16_t kind) {
  std::lock_guard lock(mutex_);
  Player* p = player(id);
  if (p == nullptr) return false;
  // The places to go beside, nearest first: live ones on the player's map, then elsewhere, then
  // where the maps place the kind.
  struct Spot {
    uint16_t Map, X, Y;
    int Rank;
  };
  std::vector<Spot> spots;
  for (const auto& [number, land] : lands_) {
    // A distance is at most 65535, so 1 << 16 ranks a live creature of another map after all on
    // the player's own, and 1 << 17 ranks bare placements last.
    for (const auto& [cid, c] : land.Creatures)
      if (c.Kind->Number == kind)
        spots.push_back({number, c.X, c.Y, number == p->Map ? apart(c.X, c.Y, p->X, p->Y) : 1 << 16});
    for (const PlacedCreature& placed : land.Scene.Standing)
      if (placed.Kind == kind) spots.push_back({number, placed.X, placed.Y, 1 << 17});
  }
  std::ranges::stable_sort(spots, [](const Spot& a, const Spot& b) { return a.Rank < b.Rank; });
  for (const Spot& s : spots) {
    const Land& land = lands_.at(s.Map);
    // Each spot is tried on its eight neighbours, south first, and on the creature's own tile
    // last.
    for (const auto& [dx, dy] : std::initializer_list<std::pair<int, int>>{
             {0, 1}, {1, 0}, {-1, 0}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {0, 0}}) {
      const int x = s.X + dx, y = s.Y + dy;
      // Tiles count from 1. The test runs on the int, before a cast could turn -1 into 65535.
      if (x < 1 || y < 1 || !free(land, uint16_t(x), uint16_t(y))) continue;
      moveTo(id, *p, s.Map, uint16_t(x), uint16_t(y));
      return true;
    }
  }
  return false;
}

}  // namespace tarvik::standin
