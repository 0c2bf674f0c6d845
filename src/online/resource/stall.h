// The stall watch of downloads: a download that brings no data for a while is cancelled, and
// every download is when the caller stops (a deadline runs no callback, so it is looked at here).
// Used only inside this package.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>

#include "foundation/clock/clock.h"
#include "foundation/tasks/stop.h"

namespace tarvik::resource {

using Steady = std::chrono::steady_clock;

// One worker's download in progress, as the stall watch sees it.
struct Watched {
  std::mutex mutex;
  tasks::StopSource* cancel = nullptr;  // the running download's, or none
  Steady::time_point last;
};

// Registers one download with its slot for as long as it lives; Touch says data came.
class Watching {
 public:
  Watching(Watched& slot, tasks::StopSource& cancel) : slot_(slot) {
    std::scoped_lock lock(slot_.mutex);
    slot_.cancel = &cancel;
    slot_.last = Steady::now();
  }
  ~Watching() {
    std::scoped_lock lock(slot_.mutex);
    slot_.cancel = nullptr;
  }
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;
  void Touch() {
    std::scoped_lock lock(slot_.mutex);
    slot_.last = Steady::now();
  }

 private:
  Watched& slot_;
};

// Cancels any download that has brought no data for `stall`, and all of them when the caller
// stops (a deadline runs no callback, so it is looked at here too).
class StallWatch {
 public:
  StallWatch(std::span<Watched> slots, const tasks::StopToken& stop, clock::Nanos stall)
      : slots_(slots), stop_(stop), stall_(stall), thread_([this] { run(); }) {}
  ~StallWatch() {
    {
      std::scoped_lock lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void run() {
    const auto slice = std::chrono::nanoseconds(std::clamp<clock::Nanos>(stall_ / 8, 1'000'000, 100'000'000));
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, slice, [&] { return done_; })) {
      const auto now = Steady::now();
      const bool stopped = stop_.Done();
      for (Watched& slot : slots_) {
        std::scoped_lock held(slot.mutex);
        if (slot.cancel && (stopped || now - slot.last > std::chrono::nanoseconds(stall_)))
          slot.cancel->Stop();
      }
    }
  }

  std::span<Watched> slots_;
  const tasks::StopToken& stop_;
  clock::Nanos stall_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace tarvik::resource
