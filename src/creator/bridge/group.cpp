/*
 * Runs tasks on threads that are reused for a short while. Start hands a task to a lingering
 * thread or makes a new one; serve runs tasks until none comes within the linger, then moves its
 * own thread handle to ended_, for the next Start or Join to join. One mutex guards the counts,
 * the queue and both sets of handles, and is never held while a task runs or a thread is joined.
 */
#include "creator/bridge/group.h"

#include <chrono>

namespace tarvik::bridge {
namespace {

constexpr auto kLinger = std::chrono::seconds(5);

}  // namespace

void Group::Start(std::function<void()> work) {
  std::vector<std::thread> ended;
  {
    const std::lock_guard lock(mutex_);
    ended.swap(ended_);
    // Each queued task already claims one waiting thread: with two waiting and one queued, this
    // task takes the second, and the next one gets a new thread.
    if (waiting_ > handed_.size()) {
      handed_.push_back(std::move(work));
      wake_.notify_one();
    } else {
      const uint64_t id = next_++;
      // The new thread's first wait for this lock comes after its entry is in place.
      running_.emplace(
          id, std::thread([this, id, work = std::move(work)]() mutable { serve(id, std::move(work)); }));
    }
  }
  for (std::thread& thread : ended) thread.join();
}

void Group::serve(uint64_t id, std::function<void()> work) {
  std::unique_lock lock(mutex_);
  for (;;) {
    lock.unlock();
    work();
    // Frees what the task captured now, not after the linger.
    work = nullptr;
    lock.lock();
    ++waiting_;
    wake_.wait_for(lock, kLinger, [this] { return !handed_.empty() || joining_; });
    --waiting_;
    if (handed_.empty()) break;  // a task handed over is always run, even while joining
    work = std::move(handed_.front());
    handed_.pop_front();
  }
  const auto found = running_.find(id);
  if (found == running_.end()) return;  // Join holds it already
  ended_.push_back(std::move(found->second));
  running_.erase(found);
}

void Group::Join() {
  for (;;) {
    std::vector<std::thread> all;
    {
      const std::lock_guard lock(mutex_);
      joining_ = true;
      wake_.notify_all();
      all.swap(ended_);
      for (auto& [id, thread] : running_) all.push_back(std::move(thread));
      running_.clear();
      if (all.empty()) {
        joining_ = false;
        return;
      }
    }
    // Joined without the lock, which serve needs in order to finish. Join must not be called from
    // one of the group's own tasks, since it would wait for itself.
    for (std::thread& thread : all) thread.join();
  }
}

}  // namespace tarvik::bridge
