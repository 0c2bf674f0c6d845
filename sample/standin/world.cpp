#include "sample/standin/world.h"

#include <array>

namespace tarvik::standin {

using namespace protocol;

namespace {

struct StepOf {
  int dx;
  int dy;
};
// Headings 1 to 4: north, east, south, west; any other byte reads as south.
constexpr std::array<StepOf, 4> kSteps = {StepOf{0, -1}, StepOf{1, 0}, StepOf{0, 1}, StepOf{-1, 0}};

uint8_t headingOf(uint8_t heading) { return heading >= 1 && heading <= 4 ? heading : 3; }

void deliver(World::Peer& peer, std::initializer_list<MessageRef> messages) {
  peer.Deliver(std::span(messages.begin(), messages.size()));
}

}  // namespace

Spawn World::spawnOf(uint32_t id, const Player& player) const {
  return Spawn{.ID = id, .Name = player.Name, .X = player.X, .Y = player.Y, .Heading = player.Heading};
}

void World::toOthers(uint32_t id, MessageRef message) {
  for (auto& [other, player] : players_) {
    if (other != id) deliver(*player.Sink, {message});
  }
}

bool World::free(uint16_t x, uint16_t y) const {
  for (const auto& [id, player] : players_) {
    if (player.X == x && player.Y == y) return false;
  }
  return true;
}

void World::Join(uint32_t id, const std::string& name, Peer& peer) {
  std::lock_guard lock(mutex_);
  Player joined{
      .Name = name, .X = start_.X, .Y = start_.Y, .Heading = headingOf(start_.Heading), .Sink = &peer};
  deliver(peer, {spawnOf(id, joined)});
  for (const auto& [other, player] : players_) deliver(peer, {spawnOf(other, player)});
  toOthers(id, spawnOf(id, joined));
  players_[id] = std::move(joined);
}

void World::Leave(uint32_t id) {
  std::lock_guard lock(mutex_);
  if (players_.erase(id) == 0) return;
  toOthers(id, Despawn{.ID = id});
}

void World::Step(uint32_t id, uint8_t heading) {
  std::lock_guard lock(mutex_);
  const auto found = players_.find(id);
  if (found == players_.end()) return;
  Player& player = found->second;
  player.Heading = headingOf(heading);
  const StepOf step = kSteps[player.Heading - 1];
  const int x = player.X + step.dx;
  const int y = player.Y + step.dy;
  if (x < 1 || y < 1 || x > size_ || y > size_ || !free(uint16_t(x), uint16_t(y))) {
    deliver(*player.Sink, {Position{.X = player.X, .Y = player.Y, .Heading = player.Heading}});
    return;
  }
  player.X = uint16_t(x);
  player.Y = uint16_t(y);
  toOthers(id, CharacterMove{.ID = id, .X = player.X, .Y = player.Y});
}

void World::Say(uint32_t id, const protocol::Say& say) {
  std::lock_guard lock(mutex_);
  const auto found = players_.find(id);
  if (found == players_.end()) return;
  const Chat chat{.ID = id, .Mode = say.Mode, .From = found->second.Name, .Text = say.Text};
  // A whisper reaches the speaker and the one named; anything else everyone on the map.
  for (auto& [other, player] : players_) {
    if (say.To.empty() || other == id || player.Name == say.To) deliver(*player.Sink, {chat});
  }
}

}  // namespace tarvik::standin
