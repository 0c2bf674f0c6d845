// Stopping work from outside: a StopSource asks, the StopTokens handed to the work see it. A
// token may also carry a deadline on a monotonic clock, so that one value says both "the user
// gave up" (kCancelled) and "time is up" (kTimeout). Blocking waits take a token and return
// when it stops; std::stop_callback on Std() wakes anything else (a socket read).
#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"

namespace tarvik::tasks {

class StopToken {
 public:
  // A token that never stops.
  StopToken() = default;
  explicit StopToken(std::stop_token token) : token_(std::move(token)) {}

  // The source asked to stop (a passed deadline does not count here).
  bool StopRequested() const { return token_.stop_requested(); }
  // Stopped, or past the deadline.
  bool Done() const { return !Check().has_value(); }
  // kCancelled when stopped, kTimeout when past the deadline, else nothing.
  Result<void> Check() const;

  // The same token with a deadline as well; of two deadlines the earlier holds. The clock must
  // outlive the token.
  StopToken WithDeadline(const clock::Monotonic& clock, clock::Nanos deadline) const;
  StopToken WithTimeout(const clock::Monotonic& clock, clock::Nanos timeout) const {
    return WithDeadline(clock, clock.Now() + timeout);
  }
  std::optional<clock::Nanos> Deadline() const { return deadline_; }
  // Time left before the deadline (never negative); none without one.
  std::optional<clock::Nanos> Remaining() const;

  // Waits `duration` (real time) or until the token is done; fails as Check does.
  Result<void> Sleep(clock::Nanos duration) const;

  // Waits on the condition until `ready()` holds or the token is done (failing as Check does).
  // The lock must hold the mutex that guards what `ready` reads.
  template <class Lock, class Ready>
  Result<void> Wait(std::condition_variable_any& condition, Lock& lock, Ready ready) const;

  const std::stop_token& Std() const { return token_; }

 private:
  std::stop_token token_;
  const clock::Monotonic* clock_ = nullptr;
  std::optional<clock::Nanos> deadline_;
};

class StopSource {
 public:
  StopToken Token() const { return StopToken(source_.get_token()); }
  void Stop() { source_.request_stop(); }
  bool Stopped() const { return source_.stop_requested(); }

 private:
  std::stop_source source_;
};

template <class Lock, class Ready>
Result<void> StopToken::Wait(std::condition_variable_any& condition, Lock& lock, Ready ready) const {
  for (;;) {
    if (ready()) return {};
    TRY_VOID(Check());
    if (const auto left = Remaining()) {
      // Waits in slices, so that a clock that is not the system's still ends the wait.
      const clock::Nanos slice = std::min<clock::Nanos>(*left, 50 * clock::kMillisecond);
      condition.wait_for(lock, token_, std::chrono::nanoseconds(std::max<clock::Nanos>(slice, 1)), ready);
    } else {
      condition.wait(lock, token_, ready);
    }
  }
}

}  // namespace tarvik::tasks
