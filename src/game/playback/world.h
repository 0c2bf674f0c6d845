// The recorded world: one client game state per recorded character, each fed the messages that
// character received, straight from the recording. Together they show the whole world around
// any place where some character was, for the free camera and the spectator's map views, while
// the client's own game sees only what the followed character saw.
//
// Only the frame loop uses it. Game and actor pointers handed out die at the next rewind: keep
// them within one frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/clientcore/game.h"
#include "game/recording/recording.h"

namespace tarvik::playback {

// A forward step longer than this rebuilds from the block's snapshots instead of replaying
// every delivery.
inline constexpr recording::Span kReplayAtMost = std::chrono::seconds(20);

using GameMaker = std::function<std::unique_ptr<clientcore::Game>()>;

struct SeenActor {
  const clientcore::Actor* Actor = nullptr;
  const clientcore::Game* Game = nullptr;  // the game state it was seen in
};

// How many recorded characters stand on each map, and the map's name where they agree on it.
struct Census {
  std::map<int64_t, int64_t> Counts;
  std::map<int64_t, std::string> Names;
};

class RecordedWorld {
 public:
  RecordedWorld(std::shared_ptr<const recording::Recorded> rec, GameMaker newGame)
      : rec_(std::move(rec)), newGame_(std::move(newGame)) {}

  // Brings the world to t: forward by deliveries for steps of up to 20 seconds, else rebuilt.
  void Sync(recording::Span t);
  // Rebuilds the world at t from every character's snapshot.
  void Rewind(recording::Span t);
  // The character's game state, made on first use.
  clientcore::Game& Game(uint32_t id);
  // The game states whose own character is on the map: the extras first, as given, then the
  // world's nearest first to the point (in tiles).
  std::vector<const clientcore::Game*> On(int64_t map, std::span<const clientcore::Game* const> extras,
                                          double x, double y) const;
  playback::Census Census() const;

  const std::vector<uint32_t>& Ids() const { return ids_; }
  recording::Span At() const { return at_; }
  bool Synced() const { return synced_; }
  // Ticks the game states on the map, in id order, so that their actors walk between syncs.
  void Tick(int64_t map);
  // Every game state of the world, in id order.
  std::vector<clientcore::Game*> Games();

 private:
  void forward(recording::Span t);

  std::shared_ptr<const recording::Recorded> rec_;
  GameMaker newGame_;
  std::vector<uint32_t> ids_;
  std::vector<std::unique_ptr<clientcore::Game>> games_;  // the game of ids_[i] at i
  recording::Span at_{};
  bool synced_ = false;
  // What a forward step works in, kept so that its buffers are not made anew every frame.
  static constexpr uint32_t kUndecoded = UINT32_MAX;
  struct Scratch {
    std::vector<protocol::Message> Messages;
    std::vector<uint32_t> Which;  // each delivery's message in Messages, or kUndecoded
    std::vector<clientcore::Game*> To;
  } scratch_;
};

// Decodes and applies one message; one that does not decode is skipped.
void Apply(clientcore::Game& game, std::span<const uint8_t> message);
// Every actor the game states know, once each (the first state that knows it wins), ordered by
// row, then column, then id.
std::vector<SeenActor> ActorsOf(std::span<const clientcore::Game* const> games);
// Whether one of the game states keeps the world around the tile up to date.
bool Keeps(std::span<const clientcore::Game* const> games, int64_t x, int64_t y);
// The map's name at the tile as the nearest character that hears it has it; empty when none.
std::string PlaceName(std::span<const clientcore::Game* const> games, int64_t x, int64_t y);

}  // namespace tarvik::playback
