/*
 * Folds three kinds of server record into a map by id and a list of ids in order of arrival; both
 * hold the same ids, so whatever adds or removes one must touch both.
 */
#include "game/clientcore/far.h"

#include <algorithm>

namespace tarvik::clientcore {

void FarActors::Apply(const protocol::FarActors& m) {
  for (const protocol::FarActor& actor : m.Actors) {
    if (const auto found = byID_.find(actor.ID); found != byID_.end()) {
      found->second = actor;
    } else if (byID_.size() < kMaxFarActors) {
      byID_.emplace(actor.ID, actor);
      order_.push_back(actor.ID);
    }
  }
}

void FarActors::Apply(const protocol::FarMoves& m) {
  for (const protocol::FarMove& move : m.Moves) {
    if (const auto found = byID_.find(move.ID); found != byID_.end()) {
      found->second.X = move.X;
      found->second.Y = move.Y;
    }
  }
}

void FarActors::Apply(const protocol::FarGone& m) {
  for (const uint32_t id : m.IDs) byID_.erase(id);
  // One sweep after all the erasures costs a single pass however many ids left, and ids that were
  // not held change nothing.
  std::erase_if(order_, [&](uint32_t id) { return !byID_.contains(id); });
}

void FarActors::Clear() {
  byID_.clear();
  order_.clear();
}

const protocol::FarActor* FarActors::Find(uint32_t id) const {
  const auto found = byID_.find(id);
  return found == byID_.end() ? nullptr : &found->second;
}

}  // namespace tarvik::clientcore
