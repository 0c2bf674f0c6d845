// How long a test may wait on the real clock. The sanitizers' checks make every step of a
// sanitized build several times slower, so there a test waits that many times longer: the same
// factor as the test programs' own time limits (TARVIK_TIME_SCALE in cmake/Tarvik.cmake). A hang
// still ends the wait, only later.
#pragma once

#include <chrono>

namespace tarvik::clock {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kTestTimeScale = 5;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
inline constexpr int kTestTimeScale = 5;
#else
inline constexpr int kTestTimeScale = 1;
#endif
#else
inline constexpr int kTestTimeScale = 1;
#endif

// A test's limit on the real clock, scaled for this build.
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> TestLimit(std::chrono::duration<Rep, Period> limit) {
  return limit * kTestTimeScale;
}

}  // namespace tarvik::clock
