// The characters on the current map, by id, with the order in which they first appeared there.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "game/clientcore/mover.h"
#include "game/clientcore/particles.h"
#include "wire/protocol/codec.h"
#include "wire/protocol/world.h"

namespace tarvik::clientcore {

// The most characters kept on one map. Far beyond any crowd a map holds, it stops a server that
// spawns id after id from taking the memory and, as each tick walks them all, the frame.
inline constexpr size_t kMaxActors = 8192;

struct Hit {
  uint32_t Amount = 0;
  uint8_t Kind = 0;
  int64_t Age = 0;
};

// The effect drawn over an actor and its animation frame; Effect 0 is none.
struct ShownFX {
  int64_t Effect = 0;
  int64_t Frame = 0;
  friend bool operator==(const ShownFX&, const ShownFX&) = default;
};

// Aligned to cache lines, with everything a tick reads in its first two: the recorded world ticks
// thousands of actors a frame, and their time goes to waiting for memory. The mover's ticked
// fields come first in it, so the mover goes last among them; its tile lies in the third line.
struct alignas(64) Actor {
  std::vector<Hit> Hits;  // damage numbers shown over it
  // Its particle emitters, drawn in this order: the look's aura and what the server attached.
  std::vector<Emission> Emissions;
  int64_t FX = 0;       // effect shown; 0 none
  int64_t Blinked = 0;  // ticks spent blinking while invisible
  int64_t BubbleLeft = 0;
  protocol::Look Look;
  uint16_t ParticleAura = 0;  // the aura system its emissions follow; 0 none
  clientcore::Mover Mover;
  uint32_t ID = 0;
  uint8_t BubbleMode = 0;
  bool SecondFoot = false;  // the next footstep sounds the second of the tile's pair
  // Read only while an effect runs.
  int64_t FXTicks = 0;  // ticks since it began
  int64_t FXLeft = 0;   // ticks it has left; negative: until replaced
  std::string Name;
  std::string Bubble;
  std::string Guild;
  protocol::Bytes Attrs;

  // The running effect, else the look's aura unless the aura is shown as particles; frames at
  // 18 a second from the tick count.
  ShownFX Shown(int64_t tick) const;
  // Drawing opacity, 0 to 1: invisible characters are not drawn, except that blinking ones show
  // faintly for two phases of every eight (a phase is 36 ticks).
  double Opacity() const;
};

class Actors {
 public:
  Actors() = default;
  Actors(const Actors& other) : byID_(other.byID_), order_(other.order_) { reindex(); }
  Actors& operator=(const Actors& other) {
    if (this != &other) {
      byID_ = other.byID_;
      order_ = other.order_;
      reindex();
    }
    return *this;
  }
  Actors(Actors&&) noexcept = default;
  Actors& operator=(Actors&&) noexcept = default;

  // Replaces any actor of that id; a new id goes to the end of the order.
  Actor& Put(Actor actor);
  void Remove(uint32_t id);
  void Clear();
  Actor* Find(uint32_t id);
  const Actor* Find(uint32_t id) const;
  // Asks for what applying a message to the actor reads (its look and mover) without waiting.
  void Prefetch(uint32_t id) const;
  const std::map<uint32_t, Actor>& All() const { return byID_; }
  const std::vector<uint32_t>& Order() const { return order_; }
  size_t Size() const { return order_.size(); }
  // Every actor by id ascending, as All() holds them, for walks that run every tick: a flat
  // list, where walking the tree's nodes would wander through memory.
  std::span<const std::pair<uint32_t, Actor*>> ByID() { return index_; }
  // Whether an actor other than `except` stands on the tile.
  bool StandsOn(int64_t x, int64_t y, uint32_t except) const;

 private:
  void reindex();

  std::map<uint32_t, Actor> byID_;
  std::vector<uint32_t> order_;
  // The actors of byID_ in its order; the tree keeps them in place, this finds them fast.
  std::vector<std::pair<uint32_t, Actor*>> index_;
};

}  // namespace tarvik::clientcore
