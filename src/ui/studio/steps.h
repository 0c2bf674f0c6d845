// The studio's background steps. A step runs on a thread of its own with a stop token, does its
// blocking work, and hands back at most one function, which the frame loop runs when it settles.
// The queue of finished steps has 256 places: a step that finds it full waits for room (nothing
// is dropped) or for the end. Close stops every step, closes the queue (a waiting step gives up
// and its result is dropped, releasing what it holds) and waits for the threads, which end
// promptly since every wait they make takes the token.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

#include "foundation/error/error.h"
#include "foundation/tasks/channel.h"
#include "foundation/tasks/stop.h"

namespace tarvik::studiomode {

inline constexpr size_t kDoneSlots = 256;

template <class Context>
class Steps {
 public:
  using Done = std::function<void(Context&)>;
  using Step = std::function<Done(const tasks::StopToken&)>;

  Steps() = default;
  Steps(const Steps&) = delete;
  Steps& operator=(const Steps&) = delete;
  ~Steps() { Close(); }

  // Runs the step on a thread of its own; after Close, not at all.
  void Later(Step step) {
    if (closed_) return;
    reap();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    threads_.push_back(
        {std::jthread([done = done_, step = std::move(step), finished, stop = stop_.Token()]() mutable {
           if (Done result = step(stop); result) (void)done.Send(std::move(result), stop);
           finished->store(true);
         }),
         finished});
  }
  // Runs every finished step's function in arrival order, without waiting.
  void Settle(Context& context) {
    while (auto result = done_.TryReceive()) (*result)(context);
    reap();
  }
  // Hands one more function from a long-running step (the event pump, the setter); fails once the
  // steps are stopped.
  Result<void> Hand(Done done, const tasks::StopToken& stop) { return done_.Send(std::move(done), stop); }
  // Asks every step to end; a step waiting for room gives up. Later calls start nothing.
  void Stop() {
    closed_ = true;
    stop_.Stop();
    done_.Close();
  }
  // Stops and waits for every thread; what they handed back is dropped.
  void Close() {
    if (threads_.empty() && closed_ && done_.Size() == 0) return;
    Stop();
    threads_.clear();
    while (done_.TryReceive()) {
    }
  }
  size_t Running() const {
    size_t n = 0;
    for (const auto& t : threads_) n += !t.finished->load();
    return n;
  }
  tasks::StopToken Token() const { return stop_.Token(); }

 private:
  struct Thread {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void reap() {
    threads_.remove_if([](const Thread& t) { return t.finished->load(); });
  }

  tasks::Channel<Done> done_{kDoneSlots};
  tasks::StopSource stop_;
  std::list<Thread> threads_;
  bool closed_ = false;
};

}  // namespace tarvik::studiomode
