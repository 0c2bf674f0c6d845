/*
 * Converts between instants and calendar readings by integer arithmetic alone. Reading adds the
 * offset to the whole seconds and splits the sum into days and time of day; FromCivil goes back
 * and subtracts the offset. Divisions that may meet a negative value round down, which keeps dates
 * before 1970 right.
 */
#include "foundation/clock/clock.h"

namespace tarvik::clock {
namespace {

constexpr int64_t kSecondsPerDay = 86'400;

// Plain division truncates towards zero; taking one off when signs differ and a remainder is left
// makes -1 / 86'400 give -1.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms,
// which hold for every year that fits).
int64_t daysFromCivil(int64_t y, int m, int d) {
  // Years start in March here, so the leap day comes last and January and February count with the
  // year before.
  y -= m <= 2;
  const int64_t era = floorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + doe - 719'468;
}

Civil civilFromSeconds(int64_t seconds, int32_t nanos) {
  const int64_t days = floorDiv(seconds, kSecondsPerDay);
  const int64_t inDay = seconds - days * kSecondsPerDay;
  const int64_t z = days + 719'468;
  const int64_t era = floorDiv(z, 146'097);
  const int64_t doe = z - era * 146'097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  Civil civil;
  civil.Year = yoe + era * 400 + (month <= 2);
  civil.Month = month;
  civil.Day = day;
  civil.Hour = static_cast<int>(inDay / 3600);
  civil.Minute = static_cast<int>(inDay / 60 % 60);
  civil.Second = static_cast<int>(inDay % 60);
  civil.Nanosecond = nanos;
  return civil;
}

}  // namespace

int64_t WallTime::UnixSeconds() const { return floorDiv(UnixNanos, kSecond); }

int32_t WallTime::Nanosecond() const { return static_cast<int32_t>(UnixNanos - UnixSeconds() * kSecond); }

Civil LocalCivil(const WallTime& time) {
  return civilFromSeconds(time.UnixSeconds() + time.OffsetSeconds, time.Nanosecond());
}

Civil UtcCivil(const WallTime& time) { return civilFromSeconds(time.UnixSeconds(), time.Nanosecond()); }

WallTime FromCivil(const Civil& civil, int32_t offsetSeconds) {
  // Months out of range carry into years first, so that daysFromCivil sees 1 to 12.
  const int64_t monthIndex = civil.Year * 12 + (civil.Month - 1);
  // Month 13 of 2023 gives index 24'288, which is month 1 of 2024.
  const int64_t year = floorDiv(monthIndex, 12);
  const int month = static_cast<int>(monthIndex - year * 12) + 1;
  // Days are added to the first of the month, so day 0 is the last day of the month before.
  const int64_t days = daysFromCivil(year, month, 1) + (civil.Day - 1);
  const int64_t seconds = days * kSecondsPerDay + int64_t{civil.Hour} * 3600 + int64_t{civil.Minute} * 60 +
                          civil.Second - offsetSeconds;
  // The nanoseconds fit int64_t only for years from about 1678 to 2261.
  return WallTime{seconds * kSecond + civil.Nanosecond, offsetSeconds};
}

}  // namespace tarvik::clock
