/*
 * Gathers tick counts and the lowest heap reading between lines, decides when a line is due, and
 * formats the sample it is given. The tick counts run on for the object's life, while TakeHeap
 * clears the heap reading for the next period.
 */
#include "ui/play/stats.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/os/process.h"

namespace tarvik::play {

bool StatsWanted() {
  static const bool wanted = [] {
    const auto setting = os::Getenv("VEXAL_STATS");
    // A variable that is set but empty counts as off.
    return setting && !setting->empty();
  }();
  return wanted;
}

std::string StatsLine(const StatsSample& s) {
  constexpr size_t kNamed = 8;
  int64_t bytes = 0;
  std::string named;
  for (size_t i = 0; i < s.Textures.size(); ++i) {
    const gfx::TextureSize& t = s.Textures[i];
    // Four bytes are counted per pixel, so 1280x720 adds 3,686,400; starting from a 64-bit 4 keeps
    // the product out of int range limits.
    bytes += int64_t{4} * t.Width * t.Height;
    if (i < kNamed) named += fmt::format("{}{}x{}", i ? " " : "", t.Width, t.Height);
  }
  if (s.Textures.size() > kNamed) named += " ...";
  return fmt::format(
      "stats: heap {} B, images {} of {} B, inbox full {} of {} ticks, textures {} B in {} ({})",
      s.Heap ? fmt::to_string(*s.Heap) : std::string("?"), s.Images, s.Budget, s.FullTicks, s.Ticks, bytes,
      s.Textures.size(), named);
}

void Stats::Tick(size_t waiting, size_t capacity) {
  ++ticks_;
  if (waiting >= capacity) ++full_;
}

void Stats::Heap(std::optional<int64_t> bytes) {
  if (bytes) heap_ = std::min(heap_.value_or(*bytes), *bytes);
}

std::optional<int64_t> Stats::TakeHeap() { return std::exchange(heap_, std::nullopt); }

bool Stats::Due(clock::Nanos now) {
  if (next_ && now < *next_) return false;
  // From the due time, not from now, so that a late tick does not shift every later line; a
  // long stall skips the lines it missed.
  next_ = next_ ? *next_ + kStatsEvery : now + kStatsEvery;
  // With a line due at 25 s and the tick coming at 61 s, the step gives 35 s, already past, so the
  // next is set to 71 s.
  if (*next_ <= now) next_ = now + kStatsEvery;
  return true;
}

}  // namespace tarvik::play
