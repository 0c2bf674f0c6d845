/*
 * Keeps actors in three structures that must change together: a map that owns them, the order of
 * their first appearance, and a flat list sorted by id whose pointers lead into the map. Lookups
 * and walks use the flat list, which works because map nodes stay in place while others come and
 * go. An actor's drawn effect and opacity are worked out here from its look and tick counts.
 */
#include "game/clientcore/actors.h"

#include <algorithm>
#include <utility>

namespace tarvik::clientcore {

ShownFX Actor::Shown(int64_t tick) const {
  // Ten ticks into an effect give frame 10 * 18 / 60 = 3.
  if (FX != 0) return {FX, FXTicks * 18 / 60};
  if ((Look.Flags & protocol::kLookAuraParticle) != 0) return {};
  return {Look.Aura, tick * 18 / 60};
}

double Actor::Opacity() const {
  if ((Look.Flags & protocol::kLookHidden) == 0) return 1;
  if ((Look.Flags & protocol::kLookFaint) == 0) return 0;
  switch ((Blinked / 36) % 8) {
    case 6:
      return 100.0 / 255;
    case 7:
      return 110.0 / 255;
    default:
      return 0;
  }
}

namespace {

template <class Index>
auto slot(Index& index, uint32_t id) {
  // This finds either the entry or the place to insert it, so lookups must still compare the id.
  return std::lower_bound(index.begin(), index.end(), id,
                          [](const auto& entry, uint32_t key) { return entry.first < key; });
}

}  // namespace

Actor& Actors::Put(Actor actor) {
  const uint32_t id = actor.ID;
  // Replacing assigns into the existing node, so the pointer in index_ stays right and only a new
  // id touches the other two.
  auto [at, fresh] = byID_.insert_or_assign(id, std::move(actor));
  if (fresh) {
    order_.push_back(id);
    index_.insert(slot(index_, id), {id, &at->second});
  }
  return at->second;
}

void Actors::Remove(uint32_t id) {
  if (byID_.erase(id) == 0) return;
  std::erase(order_, id);
  index_.erase(slot(index_, id));
}

void Actors::Clear() {
  byID_.clear();
  order_.clear();
  index_.clear();
}

Actor* Actors::Find(uint32_t id) {
  const auto found = slot(index_, id);
  return found == index_.end() || found->first != id ? nullptr : found->second;
}

const Actor* Actors::Find(uint32_t id) const {
  const auto found = slot(index_, id);
  return found == index_.end() || found->first != id ? nullptr : found->second;
}

void Actors::Prefetch(uint32_t id) const {
#if defined(__GNUC__) || defined(__clang__)
  if (const Actor* actor = Find(id)) {
    __builtin_prefetch(reinterpret_cast<const char*>(actor) + 64, 1);
    __builtin_prefetch(reinterpret_cast<const char*>(actor) + 128, 1);
  }
#else
  (void)id;
#endif
}

void Actors::reindex() {
  index_.clear();
  index_.reserve(byID_.size());
  // A copied index would still point at the other object's actors. The map's ascending ids leave
  // the rebuilt list sorted.
  for (auto& [id, actor] : byID_) index_.emplace_back(id, &actor);
}

bool Actors::StandsOn(int64_t x, int64_t y, uint32_t except) const {
  return std::ranges::any_of(index_, [&](const auto& entry) {
    return entry.first != except && entry.second->Mover.X == x && entry.second->Mover.Y == y;
  });
}

}  // namespace tarvik::clientcore
