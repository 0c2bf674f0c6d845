// The editor's requests about the game master in the world: "goto" takes them to a tile or
// beside a creature, "around" tells what is near them.
#include "sample/standin/studio.h"
#include "sample/standin/world.h"

namespace tarvik::standin {

std::vector<studio::Thing> NearOnEditor(const World& world, uint32_t actor, int64_t limit) {
  std::vector<studio::Thing> out;
  if (actor == 0 || limit <= 0) return out;
  for (const World::Near& n : world.Around(actor, kNearReach, size_t(limit)))
    out.push_back({.Kind = n.Kind,
                   .Num = n.Num,
                   .Name = n.Name,
                   .X = n.X,
                   .Y = n.Y,
                   .Amount = n.Amount,
                   .Dist = n.Dist});
  return out;
}

namespace {

// The answer to a trip: where it took the one who asked.
studio::Reply arrived(const Presence& here) {
  if (!here.Where) return studio::Reply{.OK = true};
  const auto [map, x, y] = here.Where();
  return studio::Reply{.OK = true, .Map = map, .X = x, .Y = y};
}

}  // namespace

std::optional<Result<studio::Reply>> WorldOp(const studio::Request& r, const Presence* here) {
  if (r.Op == "around") {
    if (here == nullptr || !here->Around) return Fail("studio: no estás en el mundo");
    return studio::Reply{.OK = true, .Around = here->Around(r.Limit > 0 ? r.Limit : 8)};
  }
  if (r.Op != "goto") return std::nullopt;
  if (here == nullptr || !here->Goto || !here->GotoCreature) return Fail("studio: no estás en el mundo");
  if (r.Kind == "npc") {
    if (r.Num < 1) return Fail("goto: falta el número de criatura");
    if (!here->GotoCreature(r.Num)) return Fail("no hay ninguna criatura {} ni dónde nace", r.Num);
    return arrived(*here);
  }
  if (r.Map < 1 || r.X < 1 || r.Y < 1) return Fail("goto: faltan mapa, x e y");
  if (!here->Goto(r.Map, r.X, r.Y)) return Fail("no se puede ir al mapa {}, x {}, y {}", r.Map, r.X, r.Y);
  return arrived(*here);
}

}  // namespace tarvik::standin
