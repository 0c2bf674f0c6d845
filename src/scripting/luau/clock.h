// The monotonic clock that script budgets read their deadlines from. The engine never reads a
// clock of its own: whoever makes a VM passes one in, so tests can drive time by hand.
#pragma once

#include <chrono>

namespace tarvik::luau {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  // Time since an arbitrary fixed point; never goes backwards.
  virtual std::chrono::nanoseconds Now() const = 0;
};

// The system's steady clock.
class SteadyClock final : public MonotonicClock {
 public:
  std::chrono::nanoseconds Now() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
};

}  // namespace tarvik::luau
