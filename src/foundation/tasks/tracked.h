// A job as a screen holds it while showing how far it has come: the job, the channel its
// reports travel on, and the report shown. Each start gets a fresh channel, so a report that an
// abandoned job sends late never shows for the next one. Once a frame the screen polls it:
//
//   if (auto done = install_.Poll()) { ...handle done->value() or done->error(); }
//   else if (const auto& shown = install_.Shown()) { ...draw shown->Stage, shown->Done... }
#pragma once

#include <functional>
#include <optional>

#include "foundation/tasks/job.h"
#include "foundation/tasks/progress.h"

namespace tarvik::tasks {

template <class T>
class Tracked {
 public:
  using Work = std::move_only_function<Result<T>(const StopToken&, const ReportProgress&)>;

  // Starts the work with a report function of its own; a job still pending is abandoned and its
  // reports are forgotten.
  void Start(Crew& crew, Work work, typename Job<T>::Release onUnread = {}) {
    Channel<Progress> reports(kProgressRoom);
    reports_ = reports;
    shown_.reset();
    job_ = Job<T>::Start(
        crew,
        [work = std::move(work), report = Reporter(std::move(reports))](const StopToken& stop) mutable {
          return work(stop, report);
        },
        std::move(onUnread));
  }

  // Takes the latest report, then the result once it has arrived (once); never waits.
  std::optional<Result<T>> Poll() {
    if (reports_) {
      if (auto last = Drain(*reports_)) shown_ = std::move(last);
    }
    auto result = job_.Poll();
    if (result) reports_.reset();
    return result;
  }

  // The latest report drained while the job runs; none before the first.
  const std::optional<Progress>& Shown() const { return shown_; }
  bool Pending() const { return job_.Pending(); }
  void Cancel() { job_.Cancel(); }
  void Abandon() {
    job_.Abandon();
    reports_.reset();
    shown_.reset();
  }

 private:
  Job<T> job_;
  std::optional<Channel<Progress>> reports_;
  std::optional<Progress> shown_;
};

}  // namespace tarvik::tasks
