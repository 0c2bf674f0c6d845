#include <time.h>

#include "foundation/clock/clock.h"

namespace tarvik::clock {

Nanos SystemMonotonic::Now() const {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * kSecond + now.tv_nsec;
}

WallTime SystemWall::Now() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The offset is the zone's at this instant (summer time included), as the C library knows it.
  tm local{};
  const time_t seconds = now.tv_sec;
  int32_t offset = 0;
  if (localtime_r(&seconds, &local) != nullptr) offset = static_cast<int32_t>(local.tm_gmtoff);
  return WallTime{int64_t{now.tv_sec} * kSecond + now.tv_nsec, offset};
}

}  // namespace tarvik::clock
