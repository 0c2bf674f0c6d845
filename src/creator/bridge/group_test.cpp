#include "creator/bridge/group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>

namespace tarvik::bridge {
namespace {

using namespace std::chrono_literals;

// Calls one after another run on the thread the last one ended on.
TEST(Group, ATaskAfterAnotherTakesTheThreadThatWaits) {
  Group group;
  std::set<std::thread::id> threads;
  for (int i = 0; i < 20; ++i) {
    std::promise<std::thread::id> ran;
    group.Start([&ran] { ran.set_value(std::this_thread::get_id()); });
    threads.insert(ran.get_future().get());
    std::this_thread::sleep_for(10ms);  // the thread is back waiting, unless the machine is very busy
  }
  EXPECT_LT(threads.size(), 5u);
}

// Tasks at once each get a thread; Join waits for them all, and for those started meanwhile.
TEST(Group, JoinWaitsForEveryTaskIncludingThoseStartedWhileItWaits) {
  Group group;
  std::atomic<int> done = 0;
  std::promise<void> release;
  std::shared_future<void> go = release.get_future().share();
  for (int i = 0; i < 4; ++i) {
    group.Start([&group, &done, go, i] {
      go.wait();
      if (i == 0) {
        group.Start([&done] {
          std::this_thread::sleep_for(50ms);
          ++done;
        });
      }
      ++done;
    });
  }
  std::thread joiner([&group] { group.Join(); });
  std::this_thread::sleep_for(20ms);
  release.set_value();
  joiner.join();
  EXPECT_EQ(done, 5);
  // The group goes on after a Join.
  std::promise<void> again;
  group.Start([&again] { again.set_value(); });
  EXPECT_EQ(again.get_future().wait_for(5s), std::future_status::ready);
}

}  // namespace
}  // namespace tarvik::bridge
