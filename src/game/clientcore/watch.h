// Watching another player: while the server lets the player follow someone, the console shows
// the watched player's lines (the player's own are set aside until the watching ends) and the
// watched player's deeds, bank and doings are kept. Also the engine's replay position and the
// values that a server's game sends by extension name.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/clientcore/console.h"
#include "wire/protocol/extensions.h"
#include "wire/protocol/resources.h"

namespace tarvik::clientcore {

inline constexpr size_t kMaxDeeds = 50;
// A server may send any number of extension names; values of names beyond these are dropped.
inline constexpr size_t kMaxExtNames = 4096;

struct WatchedDeed {
  std::chrono::sys_seconds When{};  // shown in local time
  std::string Text;
  uint16_t Count = 0;
};

struct Watched {
  std::string Name;
  std::string About;
  std::string Doing;
  std::vector<WatchedDeed> Deeds;  // oldest first
  int32_t Bank = 0;
  bool HasBank = false;
};

class Watch {
 public:
  // Starts, changes or ends the watching, swapping the console's lines. True when a new player is
  // now watched, so that the caller closes what belonged to the player's own play.
  bool Apply(const protocol::Watch& w, Console& console);
  void Add(const protocol::Deed& d);
  void SetBank(std::string_view payload);

  const clientcore::Watched* Watched() const { return watched_ ? &*watched_ : nullptr; }
  bool Watching() const { return watched_.has_value(); }

  // The last replay position the engine sent; none until one arrives.
  std::optional<protocol::Playback> Playback;
  // The values of the game's own extensions by name, the latest of each.
  std::map<std::string, std::string, std::less<>> Ext;

 private:
  std::optional<clientcore::Watched> watched_;
  std::deque<Line> own_;  // the player's own console lines while watching
};

}  // namespace tarvik::clientcore
