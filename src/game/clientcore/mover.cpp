/*
 * Moves a character to its new tile at once and lets the drawn position catch up. Walk changes X
 * and Y and sets the distance left, each Tick takes one tick's pace off it, and OffsetAhead turns
 * the rest into pixels back along the way walked. What the last tick overshoots shortens the next
 * step, provided that Walk comes before another Tick.
 */
#include "game/clientcore/mover.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/grid/passability.h"

namespace tarvik::clientcore {
namespace {

constexpr int64_t kTwoSteps = 2 * kStepLength;

// Rounds up for a positive b; for a zero or negative, plain division already does.
int64_t CeilDiv(int64_t a, int64_t b) { return a <= 0 ? a / b : (a + b - 1) / b; }

}  // namespace

world::Heading FacingOf(uint8_t heading) {
  const auto h = static_cast<world::Heading>(heading);
  return world::Valid(h) ? h : world::Heading::South;
}

int64_t PerTickOf(double pixelsPerMs) {
  const double perTick = std::round(pixelsPerMs * 1000.0 * 1000.0 / 60.0);
  if (!(perTick >= 1)) return 1;  // also NaN
  return perTick >= 1e15 ? int64_t{1'000'000'000'000'000} : static_cast<int64_t>(perTick);
}

void Mover::Walk(world::Heading heading) {
  int64_t length = kStepLength - spare_;
  // A step in the same direction joins the unfinished one: 800 left gives 32800, capped at two
  // tiles. A change of direction drops the rest.
  if (heading == way_ && Moving()) length = std::min(remaining_ + kStepLength, kTwoSteps);
  Heading = heading;
  way_ = heading;
  const world::Point to = world::Step(heading, {X, Y});
  X = to.X;
  Y = to.Y;
  remaining_ = length;
  spare_ = 0;
}

StepResult Mover::TryStep(const grid::Grid& grid, world::Heading heading, bool water,
                          const std::function<bool(int64_t x, int64_t y)>& occupied) {
  if (Moving()) return StepResult::Busy;
  if (!world::Valid(heading)) return StepResult::Blocked;
  const world::Point to = world::Step(heading, {X, Y});
  if (grid::CanStep(grid, X, Y, heading, water) && !(occupied && occupied(to.X, to.Y))) {
    Walk(heading);
    return StepResult::Moved;
  }
  if (heading == Heading) return StepResult::Blocked;
  Heading = heading;
  return StepResult::Turned;
}

void Mover::Place(int64_t x, int64_t y) {
  X = x;
  Y = y;
  remaining_ = 0;
  spare_ = 0;
  walked_ = 0;
}

void Mover::Tick() {
  if (remaining_ <= 0) {
    // Standing still is the common case: the fields are left untouched when already clear.
    if (spare_ != 0) spare_ = 0;
    if (walked_ != 0) walked_ = 0;
    return;
  }
  ++walked_;
  const int64_t before = remaining_;
  remaining_ -= PerTick();
  if (remaining_ <= 0) {
    // At 2400 per tick the 14th tick finds 800 left, so 1600 is carried over and the next step is
    // 30400 long.
    spare_ = PerTick() - before;
    remaining_ = 0;
  }
}

Offset Mover::OffsetAhead(double fraction) const {
  const double f = std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0);
  const auto ahead = static_cast<int64_t>(f * static_cast<double>(PerTick()));
  const int64_t rest = remaining_ - ahead;
  const int64_t p = rest < 0 ? 0 : CeilDiv(rest, 1000);
  switch (way_) {
    case world::Heading::North:
      return {0, p};
    case world::Heading::East:
      return {-p, 0};
    case world::Heading::South:
      return {0, -p};
    case world::Heading::West:
      return {p, 0};
    default:
      return {};
  }
}

int64_t Mover::WalkTicks() const { return CeilDiv(walked_ * 18, 60); }

int64_t Mover::WalkTicksAt(double rate) const {
  if (!(rate > 0) || rate == 1 || walked_ == 0) return WalkTicks();
  // The rate comes from the game's files; the frame count saturates instead of overflowing.
  const double frames = std::ceil(static_cast<double>(walked_) * 18.0 * rate / 60.0);
  // Negated so that NaN saturates too, since converting it to an integer is undefined.
  return !(frames < 9.2e18) ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(frames);
}

}  // namespace tarvik::clientcore
