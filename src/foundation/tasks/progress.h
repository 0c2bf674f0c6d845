// How far a long job has come, told to the screen that waits for it. Reports travel on a
// bounded channel: the job never waits to report (a report that finds the channel full is
// dropped), and the screen drains the channel once per frame and shows only the latest.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/tasks/channel.h"

namespace tarvik::tasks {

struct Progress {
  std::string Stage;  // what is being done, for the user
  int64_t Done = 0;
  int64_t Total = 0;   // 0 or less: not known yet
  bool Count = false;  // Done and Total count items (files), not bytes
  bool operator==(const Progress&) const = default;
};

inline constexpr size_t kProgressRoom = 64;

using ReportProgress = std::function<void(Progress)>;

// A report function for a job, sending into the channel without waiting.
inline ReportProgress Reporter(Channel<Progress> channel) {
  return [channel](Progress progress) mutable { channel.TrySend(std::move(progress)); };
}

// Takes every waiting report; the last one, if any.
inline std::optional<Progress> Drain(Channel<Progress>& channel) {
  std::optional<Progress> last;
  while (auto report = channel.TryReceive()) last = std::move(report);
  return last;
}

}  // namespace tarvik::tasks
