// The threads of one owner that must all have ended before the owner goes: each task runs on a
// thread of its own, and Join waits for the rest, including those started while it waits. A
// thread whose task is done waits a little for the next before it ends, so that calls one after
// another do not each wait for a new thread to be scheduled (on a busy machine, a new thread
// waits its turn behind every other; a woken one does not).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvik::bridge {

class Group {
 public:
  Group() = default;
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;
  ~Group() { Join(); }

  void Start(std::function<void()> work);
  void Join();

 private:
  void serve(uint64_t id, std::function<void()> work);

  std::mutex mutex_;
  std::condition_variable wake_;  // work for a waiting thread, or Join
  uint64_t next_ = 0;
  size_t waiting_ = 0;                        // threads between two tasks
  std::deque<std::function<void()>> handed_;  // tasks for them
  bool joining_ = false;
  std::map<uint64_t, std::thread> running_;
  std::vector<std::thread> ended_;
};

}  // namespace tarvik::bridge
