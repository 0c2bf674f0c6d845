// The play screen's statistics line, for watching a long session's memory from outside: with
// the environment setting VEXAL_STATS non-empty, the game's log gets one line every 10 seconds
// of play with the heap's live bytes (the lowest reading at the ticks of the second before the
// line), the image cache's bytes against its budget, and how many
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
// The heap is read at every tick of this span before a line, and the line gives the lowest
// reading. A GL driver that records each frame before drawing it may keep the finished frame's
// records until it starts the next one (the software one keeps several MB after a full frame and
// almost none after a small one), so a single reading between frames moves with whatever the
// last frame drew; the lowest over a second is the one taken after the smallest frame. Anything
// held from one tick to the next for the whole span is in every reading, so in the lowest too.
inline constexpr clock::Nanos kHeapSpan = clock::kSecond;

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
  // Whether the heap is to be read at `now`: within kHeapSpan before the next line is due.
  bool Reading(clock::Nanos now) const;
  // A reading of the heap's live bytes (none where the allocator does not tell).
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
