/*
 * Answers whether work should end, and sleeps so that a stop or a deadline cuts the sleep short;
 * Sleep asks Check on each turn, so both fail alike.
 */
#include "foundation/tasks/stop.h"

namespace tarvik::tasks {

Result<void> StopToken::Check() const {
  // Tested before the deadline, so work both stopped and late reports kCancelled.
  if (token_.stop_requested()) return Fail(kCancelled, "cancelled");
  if (deadline_ && clock_->Now() >= *deadline_) return Fail(kTimeout, "deadline passed");
  return {};
}

StopToken StopToken::WithDeadline(const clock::Monotonic& clock, clock::Nanos deadline) const {
  StopToken out = *this;
  // Clock and deadline change together, since a deadline means something only on its own clock.
  if (!out.deadline_ || deadline < *out.deadline_) {
    out.deadline_ = deadline;
    out.clock_ = &clock;
  }
  return out;
}

std::optional<clock::Nanos> StopToken::Remaining() const {
  if (!deadline_) return std::nullopt;
  return std::max<clock::Nanos>(0, *deadline_ - clock_->Now());
}

Result<void> StopToken::Sleep(clock::Nanos duration) const {
  std::mutex mutex;
  std::condition_variable_any condition;
  std::unique_lock lock(mutex);
  const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(duration);
  for (;;) {
    TRY_VOID(Check());
    auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return {};
    if (const auto remaining = Remaining())
      left = std::min<std::chrono::nanoseconds>(
          left, std::chrono::nanoseconds(std::max<clock::Nanos>(*remaining, 1)));
    // The predicate never holds, so only a stop or the end of `left` ends this wait.
    condition.wait_for(lock, token_, left, [] { return false; });
  }
}

}  // namespace tarvik::tasks
