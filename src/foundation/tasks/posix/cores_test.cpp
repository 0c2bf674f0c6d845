#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "foundation/tasks/several.h"

namespace tarvik::tasks {
namespace {

// A thread held to one processor counts one core, and sharing work on it starts no helper, however
// many processors the machine has.
TEST(UsableCores, FollowTheThreadsAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(UsableCores(), size_t(CPU_COUNT(&all)));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;

  size_t seen = 0;
  std::set<std::thread::id> threads;
  std::thread held([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return;
    seen = UsableCores();
    std::atomic<size_t> next{0};
    std::mutex mutex;
    OnSeveral(5000, 64, [&] {
      while (next.fetch_add(1) < 5000) {
        const std::scoped_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
    });
  });
  held.join();
  EXPECT_EQ(seen, 1u);
  EXPECT_EQ(threads.size(), 1u);
}

}  // namespace
}  // namespace tarvik::tasks
