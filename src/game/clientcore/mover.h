// How a character walks between tiles: a mover stands on a tile or is stepping onto it, with the
// distance still to cover counted in thousandths of a pixel (a 32-pixel tile is 32000), so that
// steps stay smooth at any pace and a step begun right after another carries what the last tick
// went past.
#pragma once

#include <cstdint>
#include <functional>

#include "model/grid/grid.h"
#include "model/world/heading.h"

namespace tarvik::clientcore {

inline constexpr int64_t kStepLength = 32000;
inline constexpr int64_t kDefaultPerTick = 2400;  // 0.144 pixels per millisecond

enum class StepResult : uint8_t { Busy = 0, Moved = 1, Turned = 2, Blocked = 3 };

// A heading outside 1 to 4 faces south.
world::Heading FacingOf(uint8_t heading);

// Thousandths of a pixel per tick for a speed in pixels per millisecond: rounded half away from
// zero, at least 1.
int64_t PerTickOf(double pixelsPerMs);

struct Offset {
  int64_t X = 0;
  int64_t Y = 0;
  friend bool operator==(const Offset&, const Offset&) = default;
};

class Mover {
  // What a tick reads of a mover comes first, and it reads nothing else.
  int64_t perTick_ = 0;
  int64_t remaining_ = 0;
  int64_t spare_ = 0;
  int64_t walked_ = 0;

 public:
  Mover() = default;
  Mover(int64_t x, int64_t y, world::Heading heading) : X(x), Y(y), Heading(heading) {}

  int64_t X = 0;
  int64_t Y = 0;
  world::Heading Heading = world::Heading::South;

  void Walk(world::Heading heading);
  // `occupied` tells whether someone else stands on a tile; only the player's own step asks.
  StepResult TryStep(const grid::Grid& grid, world::Heading heading, bool water,
                     const std::function<bool(int64_t x, int64_t y)>& occupied = nullptr);
  void Place(int64_t x, int64_t y);
  void Tick();
  void Pace(double pixelsPerMs) { perTick_ = PerTickOf(pixelsPerMs); }
  void SetPerTick(int64_t perTick) { perTick_ = perTick; }

  bool Moving() const { return remaining_ > 0; }
  int64_t Remaining() const { return remaining_; }
  int64_t PerTick() const { return perTick_ == 0 ? kDefaultPerTick : perTick_; }
  // Pixels from the tile back towards where the step began, `fraction` of a tick ahead.
  Offset OffsetAhead(double fraction) const;
  Offset Now() const { return OffsetAhead(0); }
  int64_t WalkTicks() const;
  int64_t WalkTicksAt(double rate) const;

 private:
  world::Heading way_ = world::Heading::None;
};

}  // namespace tarvik::clientcore
