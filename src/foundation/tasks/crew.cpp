/*
 * Keeps the crew's count: a Member adds one thread while it lives, and its end wakes WaitIdle to
 * look again.
 */
#include "foundation/tasks/crew.h"

#include <chrono>

namespace tarvik::tasks {

Crew::Member::Member(std::shared_ptr<State> state) : state_(std::move(state)) {
  std::scoped_lock lock(state_->mutex);
  ++state_->running;
}

Crew::Member::~Member() {
  if (!state_) return;  // moved from
  {
    std::scoped_lock lock(state_->mutex);
    --state_->running;
  }
  // The Crew may be gone by now; this Member's own reference keeps the state alive.
  state_->idle.notify_all();
}

size_t Crew::Running() const {
  std::scoped_lock lock(state_->mutex);
  return state_->running;
}

size_t Crew::WaitIdle(clock::Nanos limit) {
  std::unique_lock lock(state_->mutex);
  state_->idle.wait_for(lock, std::chrono::nanoseconds(limit), [&] { return state_->running == 0; });
  return state_->running;
}

}  // namespace tarvik::tasks
