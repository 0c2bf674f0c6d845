// The play screen's statistics line, for watching a long session's memory from outside: with
// the environment setting VEXAL_STATS non-empty, the game's log gets one line every 10 seconds
// of play with the heap's live bytes, the image cache's bytes against its budget, and how many
// ticks so far began with the link's inbox full (its receiver stood blocked the whole while), and
// the bytes of the textures the window's device holds, with the sizes of the largest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/log/log.h"
#include "platform/gfx/textures.h"

namespace tarvik::play {

inline constexpr clock::Nanos kStatsEvery = 10 * clock::kSecond;

// Whether the setting asks for the line; read once.
bool StatsWanted();

struct StatsSample {
  std::optional<int64_t> Heap;  // none where the allocator does not tell
  int64_t Images = 0, Budget = 0;
  int64_t FullTicks = 0, Ticks = 0;
  std::vector<gfx::TextureSize> Textures;  // largest first
};

// "stats: heap 123 B, images 4 of 5 B, inbox full 0 of 600 ticks, textures 8 B in 2 (1x1 1x1)";
// an unknown heap is "?", and only the largest few textures are named.
std::string StatsLine(const StatsSample& sample);

class Stats {
 public:
  // At the start of a tick, before the inbox is drained: counts the tick, and a full inbox.
  void Tick(size_t waiting, size_t capacity);
  // Whether a line is due at `now`: the first call, then every kStatsEvery.
  bool Due(clock::Nanos now);
  int64_t FullTicks() const { return full_; }
  int64_t Ticks() const { return ticks_; }

 private:
  int64_t full_ = 0, ticks_ = 0;
  std::optional<clock::Nanos> next_;
};

}  // namespace tarvik::play
