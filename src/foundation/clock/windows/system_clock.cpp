#include <windows.h>

#include <ctime>

#include "foundation/clock/clock.h"

namespace tarvik::clock {
namespace {

// FILETIME counts 100 ns since 1601-01-01.
constexpr int64_t kUnixEpochIn100ns = 116'444'736'000'000'000;

}  // namespace

Nanos SystemMonotonic::Now() const {
  LARGE_INTEGER frequency{}, counter{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  // Split to keep the multiplication inside 64 bits.
  const int64_t whole = counter.QuadPart / frequency.QuadPart;
  const int64_t rest = counter.QuadPart % frequency.QuadPart;
  return whole * kSecond + rest * kSecond / frequency.QuadPart;
}

WallTime SystemWall::Now() const {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const int64_t ticks =
      (static_cast<int64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) - kUnixEpochIn100ns;
  WallTime time{ticks * 100, 0};
  // The local offset at this instant, summer time included: the local calendar reading read back
  // as if it were UTC, minus the instant.
  const __time64_t seconds = time.UnixSeconds();
  std::tm local{};
  if (_localtime64_s(&local, &seconds) == 0)
    time.OffsetSeconds = static_cast<int32_t>(_mkgmtime64(&local) - seconds);
  return time;
}

}  // namespace tarvik::clock
