/*
 * Checks the background steps at their limits: a full queue holds a step back without losing or
 * reordering results, and Close ends the steps still running and drops what they made. Real
 * threads run here, so the tests wait for progress through soon, on atomic counters and Running.
 */
#include "ui/studio/steps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tarvik::studiomode {
namespace {

using namespace std::chrono_literals;

struct Tally {
  std::vector<int> order;
};

// Waits up to two seconds for the condition.
template <class F>
bool soon(F done) {
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  // Asked once more, so that a condition coming true during the last sleep still counts.
  return done();
}

TEST(Steps, AFullQueueMakesStepsWaitAndDropsNothing) {
  Steps<Tally> steps;
  Tally tally;
  const int n = int(kDoneSlots) + 40;
  // A long step hands results one after the other; past 256 it waits for the frame loop.
  std::atomic<int> handed = 0;
  steps.Later([&](const tasks::StopToken& stop) -> Steps<Tally>::Done {
    for (int i = 0; i < n; ++i) {
      // i is captured by value, since the function runs later, in Settle, when the loop has moved
      // on.
      if (!steps.Hand([i](Tally& t) { t.order.push_back(i); }, stop)) return {};
      handed = i + 1;
    }
    return {};
  });
  ASSERT_TRUE(soon([&] { return handed.load() == int(kDoneSlots); }));
  // Gives a Hand that failed to wait the time to raise the count past 256.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(handed.load(), int(kDoneSlots)) << "waits for room";
  steps.Settle(tally);
  ASSERT_TRUE(soon([&] { return handed.load() == n; }));
  ASSERT_TRUE(soon([&] { return steps.Running() == 0; }));
  // Runs what was handed after the first Settle found the queue empty.
  steps.Settle(tally);
  ASSERT_EQ(tally.order.size(), size_t(n));
  for (int i = 0; i < n; ++i) ASSERT_EQ(tally.order[size_t(i)], i);
}

TEST(Steps, CloseEndsStepsThatWaitAndDropsTheirResults) {
  auto steps = std::make_unique<Steps<Tally>>();
  Tally tally;
  std::atomic<int> ended = 0;
  auto held = std::make_shared<int>(7);
  for (int i = 0; i < 3; ++i) {
    steps->Later([&, held](const tasks::StopToken& stop) -> Steps<Tally>::Done {
      (void)stop.Sleep(60 * clock::kSecond);  // a request that never answers
      ++ended;
      return [held](Tally& t) { t.order.push_back(*held); };
    });
  }
  // One fills the queue and then waits on it.
  steps->Later([&](const tasks::StopToken& stop) -> Steps<Tally>::Done {
    // Only a failed Hand ends this loop. Nothing calls Settle before Close, so the queue stays
    // full once it is filled.
    for (;;)
      if (!steps->Hand([](Tally&) {}, stop)) break;
    ++ended;
    return {};
  });
  ASSERT_TRUE(soon([&] { return steps->Running() == 4; }));
  const auto before = std::chrono::steady_clock::now();
  steps->Close();
  // Far below the 60 seconds slept above, so the stop has to cut the sleep short.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  EXPECT_EQ(ended.load(), 4);
  EXPECT_EQ(steps->Running(), 0u);
  // A result that outlived Close would run here and add a number to the order.
  steps->Settle(tally);
  EXPECT_TRUE(tally.order.empty());
  steps->Later([&](const tasks::StopToken&) -> Steps<Tally>::Done {
    ++ended;
    return {};
  });
  // Destroyed here rather than at the end of the test, so that the last two checks see what is
  // left after the destructor.
  steps.reset();
  EXPECT_EQ(ended.load(), 4) << "nothing starts after the end";
  EXPECT_EQ(held.use_count(), 1) << "what the dropped results held is released";
}

}  // namespace
}  // namespace tarvik::studiomode
