// The background jobs of one program, counted so that its way out can see them. Jobs are
// abandoned, never joined, while the frame loop runs; only the way out waits, and only for a
// while:
//
//   crew.StopAll();                                  // every stop token fires
//   if (const size_t left = crew.WaitIdle(tasks::kExitGrace)) {
//     logger.Printf("exit: {} background jobs still running", left);
//     ...close the log, then end with std::quick_exit(code)
//   }
//
// Stopped jobs return early and their results release what they hold (a link says goodbye), so
// the grace is normally short. A job that is still running after it owns copies and shared
// references of everything it uses, so leaving it is safe as long as the process's own statics
// are not torn down under it: hence quick_exit, which skips their destructors.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stop_token>

#include "foundation/clock/clock.h"

namespace tarvik::tasks {

inline constexpr clock::Nanos kExitGrace = 2 * clock::kSecond;

class Crew {
 public:
  Crew() : state_(std::make_shared<State>()) {}
  // Never waits: jobs still running keep the count alive and simply end later.
  ~Crew() = default;
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // Asks every running job, and every job started after this, to stop.
  void StopAll() { state_->stop.request_stop(); }
  // Jobs (and releases of unread results) whose thread has not ended.
  size_t Running() const;
  // Waits up to `limit` of real time for every job to end; how many still run. Only on a way
  // out, never on the frame loop.
  size_t WaitIdle(clock::Nanos limit);

 private:
  template <class T>
  friend class Job;

  struct State {
    std::mutex mutex;
    std::condition_variable idle;
    size_t running = 0;
    std::stop_source stop;
  };
  // Counts one thread for as long as it lives; the last thing a counted thread destroys.
  class Member {
   public:
    explicit Member(std::shared_ptr<State> state);
    Member(Member&& other) noexcept = default;
    Member& operator=(Member&&) = delete;
    ~Member();
    std::stop_token StopToken() const { return state_->stop.get_token(); }

   private:
    std::shared_ptr<State> state_;
  };

  Member join() { return Member(state_); }

  std::shared_ptr<State> state_;
};

}  // namespace tarvik::tasks
