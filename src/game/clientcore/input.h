// Small detectors over the player's raw input (walking keys, double clicks, released keys) and
// the word wrapping used wherever text is drawn in lines.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/world/heading.h"

namespace tarvik::clientcore {

// Which heading the held walking keys ask for.
class WalkKeys {
 public:
  // Latest: the most recently pressed key wins; else the fixed order north, east, south, west.
  bool Latest = false;
  std::optional<world::Heading> Choose(bool north, bool east, bool south, bool west);

 private:
  std::vector<world::Heading> pressed_;  // in the order they were pressed
};

class Clicker {
 public:
  // Whether this click completes a double click (the same key within 30 ticks).
  bool Double(int64_t key, int64_t tick);

 private:
  int64_t key_ = 0;
  int64_t tick_ = 0;
  bool armed_ = false;
};

class KeyRelease {
 public:
  // The keys down at the last scan and up now, sorted; none unless the last scan was the tick
  // before.
  std::vector<std::string> Scan(int64_t tick, const std::set<std::string>& down);

 private:
  std::set<std::string> down_;
  int64_t tick_ = 0;
  bool seen_ = false;
};

// Lines of at most `width` code points (at least 1), words filled greedily and words too long cut.
std::vector<std::string> Wrap(std::string_view text, int64_t width);

}  // namespace tarvik::clientcore
