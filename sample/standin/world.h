// The shared world of the stand-in: the players on the start map, who see each other arrive,
// walk, talk and leave. A player's own steps are never echoed back (the client has predicted
// them); a refused step is corrected with Position.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>

#include "wire/protocol/actions.h"
#include "wire/protocol/codec.h"
#include "wire/protocol/world.h"

namespace tarvik::standin {

class World {
 public:
  // Where a player's messages go; delivery to a client that has gone is silently dropped.
  class Peer {
   public:
    virtual ~Peer() = default;
    virtual void Deliver(std::span<const protocol::MessageRef> messages) = 0;
  };

  // Tiles run from 1 to `size` on both axes.
  World(protocol::ChangeMap start, uint16_t size) : start_(std::move(start)), size_(size) {}

  // Places the player at the start: it gets Spawn of itself and of everyone present, and they
  // get its Spawn. The map it is on must already have been sent to it.
  void Join(uint32_t id, const std::string& name, Peer& peer);
  void Leave(uint32_t id);
  void Step(uint32_t id, uint8_t heading);
  void Say(uint32_t id, const protocol::Say& say);

 private:
  struct Player {
    std::string Name;
    uint16_t X = 0;
    uint16_t Y = 0;
    uint8_t Heading = 3;
    World::Peer* Sink = nullptr;
  };
  protocol::Spawn spawnOf(uint32_t id, const Player& player) const;
  void toOthers(uint32_t id, protocol::MessageRef message);
  bool free(uint16_t x, uint16_t y) const;

  const protocol::ChangeMap start_;
  const uint16_t size_;
  std::mutex mutex_;  // held while delivering, so every client sees the same order
  std::map<uint32_t, Player> players_;
};

}  // namespace tarvik::standin
