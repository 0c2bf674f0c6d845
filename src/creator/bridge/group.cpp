#include "creator/bridge/group.h"

namespace tarvik::bridge {

void Group::Start(std::function<void()> work) {
  std::vector<std::thread> ended;
  {
    const std::lock_guard lock(mutex_);
    ended.swap(ended_);
    const uint64_t id = next_++;
    // The new thread's `finished` waits for this lock, so its entry is in place first.
    running_.emplace(id, std::thread([this, id, work = std::move(work)] {
                       work();
                       finished(id);
                     }));
  }
  for (std::thread& thread : ended) thread.join();
}

void Group::finished(uint64_t id) {
  const std::lock_guard lock(mutex_);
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
      all.swap(ended_);
      for (auto& [id, thread] : running_) all.push_back(std::move(thread));
      running_.clear();
    }
    if (all.empty()) return;
    for (std::thread& thread : all) thread.join();
  }
}

}  // namespace tarvik::bridge
