// How long a test may wait on the real clock: in a sanitized build, several times slower at the
// same work, a test waits that many times longer (the build's slowdown, also the factor of the
// test programs' own time limits). A hang still ends the wait, only later.
#pragma once

#include <chrono>
#include <thread>

#include "foundation/clock/build_speed.h"

namespace tarvik::clock {

inline constexpr int kTestTimeScale = kSlowdown;

// A test's limit on the real clock, scaled for this build.
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> TestLimit(std::chrono::duration<Rep, Period> limit) {
  return limit * kTestTimeScale;
}

// Waits out a settling time that no state the test can read marks (a window's first frames on a
// new screen, a line that opens on the next tick): the same work takes this build longer, so the
// wait is scaled as a limit is.
template <class Rep, class Period>
void Settle(std::chrono::duration<Rep, Period> time) {
  std::this_thread::sleep_for(TestLimit(time));
}

}  // namespace tarvik::clock
