// Instants and durations as text.
//
// A Time is an instant together with the offset east of UTC at which it was read or taken, so
// that a time read from a file writes back with the same text. It covers the years 1 to 9999; the
// zero Time is 0001-01-01T00:00:00Z, which files use for "no time". Conversions to and from the
// wall clock's Unix nanoseconds are exact within that clock's range.
//
// Text forms:
//   Rfc3339        2025-05-01T12:00:00.5+02:00: up to nine fraction digits with trailing zeros
//                  dropped, none when the fraction is zero, "Z" for offset 0, else ±hh:mm.
//   Rfc3339Seconds the instant in UTC to whole seconds (2025-05-01T10:00:00Z), for messages.
//
// A Duration is a count of nanoseconds (std::chrono::nanoseconds). Its text is the largest units
// first, leading zero units left out: 0s, 42s, 1m0s, 1h2m3s, 1.5s, 500ms, 2µs, 7ns.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::text {

inline constexpr ErrorKind kBadTime{"text: bad time"};
inline constexpr ErrorKind kBadDuration{"text: bad duration"};

using Duration = std::chrono::nanoseconds;

class Time {
 public:
  Time() = default;  // the zero time
  static Time FromUnix(int64_t seconds, int32_t nanosecond = 0, int32_t offsetSeconds = 0);
  static Time FromUnixNanos(int64_t nanos, int32_t offsetSeconds = 0);

  bool IsZero() const { return seconds_ == 0 && nanos_ == 0; }
  int64_t Unix() const;       // seconds since 1970-01-01T00:00:00Z
  int64_t UnixNanos() const;  // saturates outside about 1678 to 2262
  int32_t Nanosecond() const { return nanos_; }
  int32_t OffsetSeconds() const { return offset_; }

  // The same instant at another offset; UTC() at offset 0.
  Time In(int32_t offsetSeconds) const;
  Time UTC() const { return In(0); }
  Time Add(Duration d) const;
  Duration Since(const Time& earlier) const;  // saturating

  // Instants compare by when they happen, whatever their offsets; Same also wants equal offsets.
  bool operator==(const Time& other) const { return seconds_ == other.seconds_ && nanos_ == other.nanos_; }
  std::strong_ordering operator<=>(const Time& other) const;
  bool Same(const Time& other) const { return *this == other && offset_ == other.offset_; }

  // The calendar reading at the time's own offset.
  struct Civil {
    int Year, Month, Day, Hour, Minute, Second;
  };
  Civil Local() const;

 private:
  int64_t seconds_ = 0;  // since 0001-01-01T00:00:00Z
  int32_t nanos_ = 0;
  int32_t offset_ = 0;
};

std::string Rfc3339(const Time& time);
std::string Rfc3339Seconds(const Time& time);
// Reads YYYY-MM-DDTHH:MM:SS[.fraction](Z|±hh:mm), with upper-case T and Z; fraction digits past the
// ninth are dropped.
Result<Time> ParseRfc3339(std::string_view text);

std::string FormatDuration(Duration d);
// One or more decimal numbers, each with an optional fraction and a unit (h, m, s, ms, us, µs,
// ns), with an optional sign in front: "1h30m", "1.5s", "250ms". "0" alone is zero.
Result<Duration> ParseDuration(std::string_view text);

}  // namespace tarvik::text
