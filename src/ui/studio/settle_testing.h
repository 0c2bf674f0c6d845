// For the studio's tests: the frame loop's part of a test, settling the studio until a condition.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "ui/studio/studio.h"

namespace tarvik::studiomode {

// Settles the studio once a millisecond until `done` holds; false after five seconds.
inline bool SettleUntil(Studio& studio, const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < limit) {
    studio.Settle();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace tarvik::studiomode
