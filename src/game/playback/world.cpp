/*
 * Replays recorded deliveries into one client game per character and answers questions about the
 * whole set. Sync chooses between forward, which applies what was sent since the current time, and
 * Rewind, which drops the games and builds them from the recording's frames. Both reach a
 * character through Game, which makes a missing one. ids_ and games_ are parallel vectors sorted
 * by id, so an insertion into one needs the same insertion into the other.
 */
#include "game/playback/world.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace tarvik::playback {
namespace {

using recording::Span;

// Straight-line distance in tiles: 3 columns and 4 rows away is 5. The actor must exist, so
// callers check Self() first.
double distance(const clientcore::Actor& actor, double x, double y) {
  return std::hypot(double(actor.Mover.X) - x, double(actor.Mover.Y) - y);
}

// The actor a message is about, for reading ahead; 0 for the kinds not worth it.
uint32_t actorOf(const protocol::Message& m) {
  if (const auto* move = m.As<protocol::CharacterMove>()) return move->ID;
  if (const auto* look = m.As<protocol::CharacterLook>()) return look->ID;
  return 0;
}

}  // namespace

void Apply(clientcore::Game& game, std::span<const uint8_t> message) {
  if (auto decoded = protocol::Decode(message)) game.Apply(*decoded);
}

void RecordedWorld::Sync(Span t) {
  // Applied messages cannot be undone, so an earlier t has to rebuild. A step of exactly
  // kReplayAtMost still replays, and a repeated t asks the recording for nothing.
  if (synced_ && t >= at_ && t - at_ <= kReplayAtMost) {
    if (t != at_) forward(t);
    return;
  }
  Rewind(t);
}

// A step's deliveries reach a few hundred games whose actors lie apart in memory: each one waits
// for its game's actor list and then for the actor. So every message is decoded first (an event
// sent to many characters comes as deliveries in a row that share its bytes, and is decoded once),
// and while one delivery is applied, the actor that a later one moves is asked for.
void RecordedWorld::forward(Span t) {
  // Sent covers times after at_ up to and including t, so consecutive steps neither miss a
  // delivery nor apply one twice.
  const std::vector<recording::Delivery> sent = rec_->Sent(at_, t);
  at_ = t;
  const size_t n = sent.size();
  auto& s = scratch_;
  s.Messages.clear();
  s.Which.assign(n, kUndecoded);
  s.To.resize(n);
  const uint8_t* last = nullptr;
  size_t lastSize = 0;
  uint32_t current = kUndecoded;
  for (size_t i = 0; i < n; ++i) {
    const auto bytes = sent[i].Data.Span();
    // Compares address and length, not content: equal bytes stored elsewhere are simply decoded
    // again. A message that failed keeps current at kUndecoded, so its other recipients in the row
    // do not retry it.
    if (!last || bytes.data() != last || bytes.size() != lastSize) {
      last = bytes.data();
      lastSize = bytes.size();
      current = kUndecoded;
      if (auto message = protocol::Decode(bytes)) {
        // An index, not a pointer, because Messages may move its elements as it grows.
        current = uint32_t(s.Messages.size());
        s.Messages.push_back(std::move(*message));
      }
    }
    s.Which[i] = current;
    // Runs for undecodable deliveries too, so such a recipient gets a game and an id with nothing
    // applied.
    s.To[i] = &Game(sent[i].To);  // games are held by pointer: making one moves no other
  }
  constexpr size_t kAhead = 6;
  const auto readAhead = [&](size_t i) {
    if (i >= n || s.Which[i] == kUndecoded) return;
    if (const uint32_t actor = actorOf(s.Messages[s.Which[i]])) s.To[i]->Actors.Prefetch(actor);
  };
  // Asks for deliveries 0 to 5; applying delivery i then asks for i + 6, so each is asked for
  // once. With n = 4 this loop covers them all and the later calls return at once.
  for (size_t i = 0; i < std::min(kAhead, n); ++i) readAhead(i);
  for (size_t i = 0; i < n; ++i) {
    readAhead(i + kAhead);
    if (s.Which[i] != kUndecoded) s.To[i]->Apply(s.Messages[s.Which[i]]);
  }
}

void RecordedWorld::Rewind(Span t) {
  games_.clear();
  ids_.clear();
  // Each frame's messages are already the snapshot followed by the deliveries up to t, so applying
  // them in order brings the game to t.
  for (const auto& frame : rec_->Everyone(t)) {
    clientcore::Game& game = Game(frame.ID);
    for (const auto& msg : frame.Msgs) Apply(game, msg.Span());
  }
  at_ = t;
  synced_ = true;
}

clientcore::Game& RecordedWorld::Game(uint32_t id) {
  const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
  const auto i = at - ids_.begin();
  if (at == ids_.end() || *at != id) {
    // Made before either vector changes, so a maker that throws leaves them matched. The index i
    // is taken earlier because inserting invalidates the iterator: with ids 10, 11, 13, a new 12
    // goes in at 2 in both.
    auto made = newGame_();
    ids_.insert(at, id);
    games_.insert(games_.begin() + i, std::move(made));
  }
  return *games_[size_t(i)];
}

void RecordedWorld::Tick(int64_t map) {
  for (const auto& g : games_)
    if (g->MapID == map) g->Tick();
}

std::vector<clientcore::Game*> RecordedWorld::Games() {
  std::vector<clientcore::Game*> out;
  out.reserve(games_.size());
  for (const auto& g : games_) out.push_back(g.get());
  return out;
}

std::vector<const clientcore::Game*> RecordedWorld::On(int64_t map,
                                                       std::span<const clientcore::Game* const> extras,
                                                       double x, double y) const {
  // Extras may hold null. Self() is required here because the sort below dereferences it.
  const auto onMap = [&](const clientcore::Game* g) { return g && g->MapID == map && g->Self() != nullptr; };
  std::vector<const clientcore::Game*> out;
  for (const auto* g : extras)
    if (onMap(g)) out.push_back(g);
  const size_t extraCount = out.size();
  for (const auto& g : games_)
    if (onMap(g.get())) out.push_back(g.get());
  // Sorting starts after the extras to keep them in front; games equally far away stay in id
  // order.
  std::stable_sort(out.begin() + std::ptrdiff_t(extraCount), out.end(), [&](const auto* a, const auto* b) {
    return distance(*a->Self(), x, y) < distance(*b->Self(), x, y);
  });
  return out;
}

Census RecordedWorld::Census() const {
  playback::Census census;
  std::set<int64_t> disagree;
  for (const auto& game : games_) {
    const auto& g = *game;
    if (g.MapID == 0 || g.Self() == nullptr) continue;
    ++census.Counts[g.MapID];
    const auto [name, added] = census.Names.emplace(g.MapID, g.MapName);
    // Names are erased only after the loop. Erasing at once would let a third game put one back:
    // for the names A, B, A, the last A would be added as if nobody disagreed.
    if (!added && name->second != g.MapName) disagree.insert(g.MapID);
  }
  for (const int64_t map : disagree) census.Names.erase(map);
  return census;
}

std::vector<SeenActor> ActorsOf(std::span<const clientcore::Game* const> games) {
  std::vector<SeenActor> out;
  std::set<uint32_t> seen;
  for (const auto* g : games) {
    if (!g) continue;
    for (const uint32_t id : g->Actors.Order()) {
      const auto* actor = g->Actors.Find(id);
      // An id is marked as seen only once its actor is found, so a later game can still supply one
      // that this game lists but cannot find.
      if (!actor || !seen.insert(id).second) continue;
      out.push_back({actor, g});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const SeenActor& a, const SeenActor& b) {
    const auto& p = a.Actor->Mover;
    const auto& q = b.Actor->Mover;
    if (p.Y != q.Y) return p.Y < q.Y;
    if (p.X != q.X) return p.X < q.X;
    return a.Actor->ID < b.Actor->ID;
  });
  return out;
}

namespace {

// Whether the game's own character hears the tile, on the game's grid.
bool hears(const clientcore::Game& g, int64_t x, int64_t y) {
  const auto* self = g.Self();
  const auto* grid = g.Grid();
  return self && grid && grid->Hears(self->Mover.X, self->Mover.Y, x, y);
}

}  // namespace

bool Keeps(std::span<const clientcore::Game* const> games, int64_t x, int64_t y) {
  return std::any_of(games.begin(), games.end(), [&](const auto* g) { return g && hears(*g, x, y); });
}

std::string PlaceName(std::span<const clientcore::Game* const> games, int64_t x, int64_t y) {
  const clientcore::Game* best = nullptr;
  double nearest = 0;
  for (const auto* g : games) {
    if (!g || !hears(*g, x, y)) continue;
    const double d = distance(*g->Self(), double(x), double(y));
    // The comparison is strict, so of two characters equally near, the earlier in games gives the
    // name.
    if (!best || d < nearest) {
      best = g;
      nearest = d;
    }
  }
  return best ? best->MapName : std::string();
}

}  // namespace tarvik::playback
