// The threads of one owner that must all have ended before the owner goes: each task runs on a
// thread of its own, a finished one is joined when the next starts, and Join waits for the
// rest, including those started while it waits.
#pragma once

#include <cstdint>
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
  void finished(uint64_t id);

  std::mutex mutex_;
  uint64_t next_ = 0;
  std::map<uint64_t, std::thread> running_;
  std::vector<std::thread> ended_;
};

}  // namespace tarvik::bridge
