// The play screen's statistics line, for watching a long session's memory from outside: with
// the environment setting VEXAL_STATS non-empty, the game's log gets one line every 10 seconds
// of play with the heap's live bytes (the lowest reading at the ticks since the line before),
// the image cache's bytes against its budget, and how many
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
  // A reading of the heap's live bytes at a tick (none where the allocator does not tell). A GL
  // driver that records each batch before drawing it may keep the records of the last one drawn
  // until it starts the next (the software one keeps a few MB after a whole frame and almost none
  // after a small one), so that a single reading between frames moves with what the last frame
  // drew; the lowest since the last line is one taken after a small frame. What the program keeps
  // from tick to tick through the period is in every reading, so in the lowest too.
  void Heap(std::optional<int64_t> bytes);
  // Whether a line is due at `now`: the first call, then every kStatsEvery.
  bool Due(clock::Nanos now);
  // The lowest reading since the last line, or none; the next line starts afresh.
  std::optional<int64_t> TakeHeap();
  int64_t FullTicks() const { return full_; }
  int64_t Ticks() const { return ticks_; }

 private:
  int64_t full_ = 0, ticks_ = 0;
  std::optional<clock::Nanos> next_;
  std::optional<int64_t> heap_;
};

}  // namespace tarvik::play
