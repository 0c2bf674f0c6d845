// Time as the program sees it: a monotonic clock for measuring and deadlines, and a wall clock
// that gives the UTC instant with the local offset in force at that instant. Both are interfaces
// handed to whoever needs them, so that tests can drive time by hand and nothing reads the
// system's clock behind its caller's back.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace tarvik::clock {

// Nanoseconds on a clock that never goes back; its zero is arbitrary.
using Nanos = int64_t;

inline constexpr Nanos kMillisecond = 1'000'000;
inline constexpr Nanos kSecond = 1'000'000'000;
inline constexpr Nanos kMinute = 60 * kSecond;

class Monotonic {
 public:
  virtual ~Monotonic() = default;
  virtual Nanos Now() const = 0;
};

// An instant on the wall clock: nanoseconds since 1970-01-01T00:00:00Z (leap seconds not
// counted), and the local zone's offset east of UTC at that instant, in seconds.
struct WallTime {
  int64_t UnixNanos = 0;
  int32_t OffsetSeconds = 0;

  int64_t UnixSeconds() const;  // rounded towards the past, also before 1970
  int32_t Nanosecond() const;   // 0 to 999'999'999
  bool operator==(const WallTime&) const = default;
};

class Wall {
 public:
  virtual ~Wall() = default;
  virtual WallTime Now() const = 0;
};

// The calendar reading of an instant, at some offset.
struct Civil {
  int64_t Year = 1970;
  int Month = 1;   // 1 to 12
  int Day = 1;     // 1 to 31
  int Hour = 0;    // 0 to 23
  int Minute = 0;  // 0 to 59
  int Second = 0;  // 0 to 59
  int32_t Nanosecond = 0;
  bool operator==(const Civil&) const = default;
};

// The calendar reading at the time's own offset; UtcCivil ignores the offset.
Civil LocalCivil(const WallTime& time);
Civil UtcCivil(const WallTime& time);
// The instant that the calendar reading names at an offset east of UTC (fields out of range
// carry over, as 24:00 is the next day's 00:00).
WallTime FromCivil(const Civil& civil, int32_t offsetSeconds);

// The operating system's clocks. They hold no state; make one where the program starts and pass
// it down.
class SystemMonotonic final : public Monotonic {
 public:
  Nanos Now() const override;
};

class SystemWall final : public Wall {
 public:
  WallTime Now() const override;
};

// Clocks that move only when told, for tests. A test may move them while the tasks it started
// read them, so both are safe to share between threads.
class ManualMonotonic final : public Monotonic {
 public:
  explicit ManualMonotonic(Nanos start = 0) : now_(start) {}
  Nanos Now() const override { return now_.load(); }
  void Advance(Nanos by) { now_.fetch_add(by); }
  void Set(Nanos now) { now_.store(now); }

 private:
  std::atomic<Nanos> now_;
};

class ManualWall final : public Wall {
 public:
  explicit ManualWall(WallTime start = {}) : now_(start) {}
  WallTime Now() const override {
    const std::lock_guard lock(mutex_);
    return now_;
  }
  void Advance(Nanos by) {
    const std::lock_guard lock(mutex_);
    now_.UnixNanos += by;
  }
  void Set(WallTime now) {
    const std::lock_guard lock(mutex_);
    now_ = now;
  }

 private:
  mutable std::mutex mutex_;
  WallTime now_;
};

}  // namespace tarvik::clock
