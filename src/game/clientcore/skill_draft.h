// Helpers the in-game interface keeps beside the game: skill points being assigned before they
// are sent, and the macro that casts the chosen spell again and again at the tile under the
// pointer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/clientcore/game.h"

namespace tarvik::clientcore {

// Points being added to each skill, by skill index, before they go to the server.
struct SkillDraft {
  std::vector<int64_t> Add;

  // The game's free points minus those drafted.
  int64_t Free(const Game& game) const;
  // Drafts `delta` more points for skill `skill` when the free points, zero and the schema's
  // maximum allow; giving points back never fails on the free points.
  void Change(const Game& game, int64_t skill, int64_t delta);
  // The AssignSkills of the drafted points, or none when they add up to 0.
  std::optional<protocol::Message> Command() const;
};

// Aims the chosen spell, then a tick period later clicks where the pointer is, and so on.
class AutoCast {
 public:
  static constexpr int64_t kPeriod = 167;  // ticks between an aim and its click

  void Toggle(Game& game, int64_t tick);
  void Stop(Game& game);
  // Called every frame while the player plays; pauses while a shop or server window is open.
  std::optional<protocol::Message> Step(Game& game, int64_t tick, Tile pointer);
  bool On() const { return on_; }

 private:
  bool on_ = false;
  int64_t next_ = 0;
  bool aiming_ = false;
};

}  // namespace tarvik::clientcore
