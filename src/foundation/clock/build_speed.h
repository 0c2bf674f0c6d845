// How many times slower than a plain build this one does the same work: the sanitizers' checks
// make every step several times slower. A limit on the real clock that stands for an amount of
// work (a script's wall time, the wait for a child's answer to one frame) is that many times
// longer in such a build, so that it ends the same work as a plain build does; a hang still ends
// it, only later. The same factor as the tests' own time limits (TARVIK_TIME_SCALE in
// cmake/Tarvik.cmake).
#pragma once

namespace tarvik::clock {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kSlowdown = 5;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
inline constexpr int kSlowdown = 5;
#else
inline constexpr int kSlowdown = 1;
#endif
#else
inline constexpr int kSlowdown = 1;
#endif

}  // namespace tarvik::clock
