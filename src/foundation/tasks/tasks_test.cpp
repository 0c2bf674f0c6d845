/*
 * Exercises jobs, crews, tracked jobs, shared work, stop tokens and channels with real threads and
 * mostly real time. Where the order of events matters, the work blocks on a promise that the test
 * sets later, so that states such as "still pending" are certain and not a matter of luck. Results
 * that arrive on another thread are mostly polled for up to about five seconds, which lets a slow
 * machine pass and makes a result that never comes a failed expectation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

#include "foundation/tasks/channel.h"
#include "foundation/tasks/crew.h"
#include "foundation/tasks/job.h"
#include "foundation/tasks/progress.h"
#include "foundation/tasks/several.h"
#include "foundation/tasks/stop.h"
#include "foundation/tasks/tracked.h"

namespace tarvik::tasks {
namespace {

using namespace std::chrono_literals;

// Stands for a result that owns something: counts the ones closed.
struct Link {
  std::shared_ptr<std::atomic<int>> closed;
  Link(std::shared_ptr<std::atomic<int>> closed) : closed(std::move(closed)) {}
  Link(Link&& other) noexcept = default;
  // A moved-from Link has a null pointer, so a result that is moved several times on its way still
  // counts one close.
  ~Link() {
    if (closed) ++*closed;
  }
};

// Polls once a millisecond. An empty return means that the limit passed; a job that failed still
// comes back, as a Result that holds its error.
template <class T>
std::optional<Result<T>> pollFor(Job<T>& job, std::chrono::milliseconds limit = 5s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (auto result = job.Poll()) return result;
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

// Tries up to 5000 times, a millisecond or more apart, then asks once more for the answer. `holds`
// is therefore called again after it first came true and must stay true.
bool eventually(const std::function<bool()>& holds) {
  for (int i = 0; i < 5000 && !holds(); ++i) std::this_thread::sleep_for(1ms);
  return holds();
}

TEST(Job, DeliversItsResultOnceWithoutWaiting) {
  Crew crew;
  std::promise<void> go;
  // The work cannot finish before `go` is set, so the pending state and the empty Poll below do
  // not depend on timing.
  auto job = Job<int>::Start(crew, [ready = go.get_future().share()](const StopToken&) -> Result<int> {
    ready.wait();
    return 42;
  });
  EXPECT_TRUE(job.Pending());
  EXPECT_FALSE(job.Poll().has_value());
  go.set_value();
  const auto result = pollFor(job);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->value(), 42);
  EXPECT_FALSE(job.Pending());
  EXPECT_FALSE(job.Poll().has_value());
}

TEST(Job, DroppingAPendingJobNeverWaitsAndClosesItsResultWhenItArrives) {
  Crew crew;
  auto closed = std::make_shared<std::atomic<int>>(0);
  std::promise<void> go;
  std::shared_future<void> ready = go.get_future().share();
  std::atomic<bool> stopped{false};
  {
    // `ready` is captured by value, the rest by reference: the work goes on after the job object
    // is gone, but the locals outside the inner block are still there when it writes to them.
    auto job = Job<Link>::Start(crew, [&, ready](const StopToken& stop) -> Result<Link> {
      ready.wait();
      stopped = stop.StopRequested();
      return Link(closed);
    });
    const auto before = std::chrono::steady_clock::now();
    job = Job<Link>();  // dropped while the work is blocked
    EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms);
  }
  // The work is still blocked and has made no Link, so there is nothing to close yet.
  EXPECT_EQ(*closed, 0);
  go.set_value();
  EXPECT_TRUE(eventually([&] { return *closed == 1; }));
  // The work sets the flag before it makes the Link, so once the count has reached 1 the flag has
  // its final value.
  EXPECT_TRUE(stopped);
}

TEST(Job, AnUnreadResultThatArrivedIsReleasedByOnUnread) {
  Crew crew;
  std::atomic<int> released{0};
  // The callback adds the job's own value, so a total of 5 shows both that it ran and that it was
  // given the right result.
  auto job = Job<int>::Start(
      crew, [](const StopToken&) -> Result<int> { return 5; },
      [&](Result<int>&& result) { released += result.value(); });
  std::this_thread::sleep_for(20ms);  // let it arrive unread
  job.Abandon();
  EXPECT_TRUE(eventually([&] { return released == 5; }));
}

TEST(Job, ReplacingAPendingJobHidesTheEarlierResult) {
  Crew crew;
  std::promise<void> go;
  auto job = Job<int>::Start(crew, [ready = go.get_future().share()](const StopToken&) -> Result<int> {
    ready.wait();
    return 1;
  });
  // The first work can return its 1 only after `go` is set, which happens once the second job has
  // taken its place. A 1 from pollFor would mean that the old result leaked into the new job.
  job = Job<int>::Start(crew, [](const StopToken&) -> Result<int> { return 2; });
  go.set_value();
  EXPECT_EQ(pollFor(job)->value(), 2);
}

TEST(Job, CancelStopsTheWorkAndItsResultStillArrives) {
  Crew crew;
  auto job = Job<int>::Start(crew, [](const StopToken& stop) -> Result<int> {
    // Would last a minute if left alone; the stop ends it early, and TRY_VOID hands its kCancelled
    // on as the job's result.
    TRY_VOID(stop.Sleep(60 * clock::kSecond));
    return 1;
  });
  job.Cancel();
  const auto result = job.Wait();
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().Is(kCancelled));
}

// Records, when the work that holds it is destroyed, how many jobs the crew still counted.
struct CountAtEnd {
  Crew* crew;
  std::shared_ptr<std::atomic<int>> seen;
  CountAtEnd(Crew* crew, std::shared_ptr<std::atomic<int>> seen) : crew(crew), seen(std::move(seen)) {}
  // Moving empties `seen`, so however often the work is moved, only its last holder writes the
  // count when it is destroyed.
  CountAtEnd(CountAtEnd&& other) noexcept : crew(other.crew), seen(std::move(other.seen)) {}
  ~CountAtEnd() {
    if (seen) *seen = static_cast<int>(crew->Running());
  }
};

TEST(Crew, StopAllEndsEveryJobAndTheWayOutSeesThemGone) {
  Crew crew;
  // Starts at -1, a count that the crew cannot give, so that "not yet destroyed" differs from
  // every real reading.
  auto seen = std::make_shared<std::atomic<int>>(-1);
  auto released = std::make_shared<std::atomic<int>>(0);
  std::promise<void> releasing;
  std::shared_future<void> mayRelease = releasing.get_future().share();
  {
    auto sleeper =
        Job<int>::Start(crew, [held = CountAtEnd(&crew, seen)](const StopToken& stop) -> Result<int> {
          TRY_VOID(stop.Sleep(60 * clock::kSecond));
          return 1;
        });
    // Abandoned with its result there: the release runs on a thread of its own, counted too.
    auto quick = Job<int>::Start(
        crew, [](const StopToken&) -> Result<int> { return 2; },
        [released, mayRelease](Result<int>&&) {
          mayRelease.wait();
          ++*released;
        });
    EXPECT_TRUE(eventually([&] { return crew.Running() == 1; }));  // the quick one has ended
    quick.Abandon();
    // The sleeper and the release: the release is blocked on `mayRelease`, so it cannot slip out
    // of the count before this line.
    EXPECT_EQ(crew.Running(), 2u);
    crew.StopAll();
    EXPECT_TRUE(eventually([&] { return crew.Running() == 1; }));  // the sleeper heard the stop
    EXPECT_EQ(*seen, 2);  // its captures went while it was still counted, beside the release
    EXPECT_TRUE(sleeper.Wait().error().Is(kCancelled));
  }
  // The wait gives up after 10 ms and returns how many are left, here the one release that
  // `releasing` still holds back.
  EXPECT_EQ(crew.WaitIdle(10 * clock::kMillisecond), 1u);  // still releasing
  releasing.set_value();
  EXPECT_EQ(crew.WaitIdle(5 * clock::kSecond), 0u);
  EXPECT_EQ(*released, 1);

  // A job started after StopAll is stopped from the start.
  auto late =
      Job<bool>::Start(crew, [](const StopToken& stop) -> Result<bool> { return stop.StopRequested(); });
  EXPECT_EQ(late.Wait().value(), true);
}

TEST(Crew, TheWayOutWaitsOnlyAsLongAsItIsTold) {
  Crew crew;
  std::promise<void> go;
  // This work ignores its token, as a job stuck in a call without a deadline would.
  auto stuck = Job<int>::Start(crew, [ready = go.get_future().share()](const StopToken&) -> Result<int> {
    ready.wait();
    return 1;
  });
  crew.StopAll();
  const auto before = std::chrono::steady_clock::now();
  // StopAll changes nothing for work that never looks at its token, so the wait runs its full 30
  // ms and reports one job left.
  EXPECT_EQ(crew.WaitIdle(30 * clock::kMillisecond), 1u);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  go.set_value();
  EXPECT_EQ(crew.WaitIdle(5 * clock::kSecond), 0u);
}

TEST(Tracked, ShowsTheLastReportOfTheRunningJobOnly) {
  Crew crew;
  Tracked<int> install;
  // `go` and `oldReported` fix the order: the second Start comes first, then the old job's report,
  // then the new job's hundred. The old report thus goes out while the new job is the current one
  // and has shown nothing.
  std::promise<void> go, oldReported;
  // An earlier job that reports after it was replaced, before the new one reports.
  install.Start(crew,
                [&oldReported, ready = go.get_future().share()](const StopToken&,
                                                                const ReportProgress& report) -> Result<int> {
                  ready.wait();
                  report({"vieja", 1, 1, true});
                  oldReported.set_value();
                  return 1;
                });
  std::promise<void> reported, finish;
  install.Start(crew,
                [&reported, old = oldReported.get_future().share(), ready = finish.get_future().share()](
                    const StopToken&, const ReportProgress& report) -> Result<int> {
                  old.wait();
                  // Nobody polls during this loop, so the channel fills up: reports 1 to 64 get
                  // in, and 65 to 100 are dropped without holding up the work.
                  for (int i = 1; i <= 100; ++i) report({"Bajando...", i, 100, false});
                  reported.set_value();
                  ready.wait();
                  return 2;
                });
  go.set_value();
  reported.get_future().wait();
  // No result yet, because the work waits for `finish`; the call still drains the channel, and
  // that sets what Shown returns next.
  EXPECT_FALSE(install.Poll().has_value());
  EXPECT_EQ(install.Shown(), (Progress{"Bajando...", 64, 100, false}));  // the rest found no room
  finish.set_value();
  std::optional<Result<int>> done;
  for (int i = 0; i < 5000 && !done; ++i, std::this_thread::sleep_for(1ms)) done = install.Poll();
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->value(), 2);
  EXPECT_FALSE(install.Pending());
  // Both works use promises of this test by reference, so they must have ended before it returns.
  EXPECT_EQ(crew.WaitIdle(5 * clock::kSecond), 0u);
  EXPECT_FALSE(install.Poll().has_value());
  // Delivering the result drops the channel but keeps the last report, so the screen can go on
  // showing it.
  EXPECT_EQ(install.Shown(), (Progress{"Bajando...", 64, 100, false}));
}

TEST(OnSeveral, SharesTheItemsAmongAFewThreadsAndStartsNoneForFew) {
  // With 64 items to a helper, 10 items give none and the caller does it all; 5000 give as many as
  // the cores allow, up to seven.
  for (const size_t items : {size_t(10), size_t(5000)}) {
    std::atomic<size_t> next{0};
    std::vector<std::atomic<int>> done(items);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    tasks::OnSeveral(items, 64, [&] {
      // fetch_add hands each index to one thread only. A thread leaves when it draws an index past
      // the end, so the counter finishes above `items`.
      for (size_t i; (i = next.fetch_add(1)) < items;) {
        ++done[i];
        const std::scoped_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
    });
    for (size_t i = 0; i < items; ++i) ASSERT_EQ(done[i], 1) << items << " " << i;
    // An upper bound, not an exact count: the machine may have fewer cores, and a helper that
    // starts late may find no item left to record itself with.
    EXPECT_LE(threads.size(), 8u);
    if (items < 64) {
      EXPECT_EQ(threads, std::set{std::this_thread::get_id()});
    }
  }
}

TEST(StopToken, StopsAtItsSourceOrItsDeadline) {
  clock::ManualMonotonic clock(1000);
  StopSource source;
  const StopToken token = source.Token().WithDeadline(clock, 2000).WithDeadline(clock, 5000);
  EXPECT_EQ(token.Deadline(), 2000);  // the earlier one holds
  EXPECT_TRUE(token.Check().has_value());
  EXPECT_EQ(token.Remaining(), 1000);
  // Exactly at the deadline already counts as past it: 2000 >= 2000 gives kTimeout, with 0 left.
  clock.Set(2000);
  EXPECT_TRUE(token.Check().error().Is(kTimeout));
  EXPECT_EQ(token.Remaining(), 0);
  source.Stop();
  // Stopped and late at once; the stop is the reason reported.
  EXPECT_TRUE(token.Check().error().Is(kCancelled));
  EXPECT_TRUE(StopToken().Check().has_value());
}

TEST(Channel, DropsWhatFindsItFullAndDrainsAfterClose) {
  Channel<int> progress(64);
  int accepted = 0;
  // TrySend returns whether the value got in, so the sum counts the accepted ones: 0 to 63, which
  // makes 63 the last one received.
  for (int i = 0; i < 100; ++i) accepted += progress.TrySend(i);
  EXPECT_EQ(accepted, 64);
  std::optional<int> last;
  while (auto report = progress.TryReceive()) last = report;
  EXPECT_EQ(last, 63);
  progress.TrySend(1);
  // Closing refuses new values but keeps those already waiting: the 1 is still received, and only
  // then does Receive fail with kClosed.
  progress.Close();
  EXPECT_FALSE(progress.TrySend(2));
  EXPECT_TRUE(progress.Send(2).error().Is(kClosed));
  EXPECT_EQ(progress.Receive().value(), 1);
  EXPECT_TRUE(progress.Receive().error().Is(kClosed));
}

TEST(Progress, AJobReportsWithoutWaitingAndTheScreenShowsTheLastDrained) {
  Channel<Progress> channel(kProgressRoom);
  const ReportProgress report = Reporter(channel);
  for (int i = 1; i <= 100; ++i) report({"Instalando...", i, 100, true});
  EXPECT_EQ(channel.Size(), kProgressRoom);
  // The newest report that found room, number 64, not the newest one sent, number 100.
  EXPECT_EQ(Drain(channel), (Progress{"Instalando...", 64, 100, true}));
  EXPECT_FALSE(Drain(channel).has_value());
}

TEST(Channel, BlockingCallsWakeOnSendsCloseStopAndDeadline) {
  // Room for a single value, so the second Send can finish only after the first Receive has made
  // space.
  Channel<int> channel(1);
  std::thread sender([channel]() mutable {
    std::this_thread::sleep_for(10ms);
    (void)channel.Send(1);
    (void)channel.Send(2);  // waits for room
  });
  EXPECT_EQ(channel.Receive().value(), 1);
  EXPECT_EQ(channel.Receive().value(), 2);
  sender.join();

  const clock::SystemMonotonic clock;
  // Nothing is sent any more, so only the deadline can end this call.
  EXPECT_TRUE(channel.Receive(StopToken().WithTimeout(clock, 20 * clock::kMillisecond)).error().Is(kTimeout));

  StopSource source;
  std::thread stopper([&] {
    std::this_thread::sleep_for(10ms);
    source.Stop();
  });
  EXPECT_TRUE(channel.Receive(source.Token()).error().Is(kCancelled));
  stopper.join();

  // The thread holds a copy of the channel, yet closing that copy wakes the Receive below: copies
  // share one queue.
  std::thread closer([channel]() mutable {
    std::this_thread::sleep_for(10ms);
    channel.Close();
  });
  EXPECT_TRUE(channel.Receive().error().Is(kClosed));
  closer.join();
}

}  // namespace
}  // namespace tarvik::tasks
