// The socket core's deadlines, kept the same way on every system: steady-clock nanoseconds in an
// atomic, 0 for none.
#include <chrono>

#include "platform/net/socket_core.h"

namespace tarvik::net::detail {

int64_t DeadlineNanos(Deadline deadline) {
  if (deadline == kNoDeadline) return 0;
  const int64_t nanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
  return nanos == 0 ? 1 : nanos;  // 0 would read as no deadline
}

int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Result<void> SocketCore::CheckDeadline(Direction direction) const {
  const int64_t deadline = deadline_[static_cast<int>(direction)].load();
  if (deadline != 0 && SteadyNanos() >= deadline) return Fail(TimeoutError());
  return {};
}

}  // namespace tarvik::net::detail
