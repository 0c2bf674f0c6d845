#include <gtest/gtest.h>

#include "scripting/script/fixture_test.h"

namespace tarvik::script {
namespace {

using Scheduler = RuntimeTest;

TEST_F(Scheduler, TimedWaitsWakeOnTheSimulatedClock) {
  runtime->Step(10);
  ASSERT_EQ(Run("task.spawn(function() print('dt', task.wait(2)) end)"), "");
  runtime->Step(1.5);
  EXPECT_EQ(Printed(), "");
  runtime->Step(0.75);
  EXPECT_EQ(Printed(), "dt 2.25");
  EXPECT_EQ(runtime->Waiting(), 0u);
}

TEST_F(Scheduler, OrderOfSpawnDeferDelayAndTheOlderGlobals) {
  ASSERT_EQ(Run(R"(
    task.delay(0, function() print('delay a') end)
    task.delay(0, function() print('delay b') end)
    task.delay(-5, function(...) print('delay c', ...) end, 7)
    spawn(function(...) print('spawn', select('#', ...)) end, 1, 2)
    task.spawn(function(...) print('task.spawn', ...) end, 1, 2)
    task.defer(function(...) print('defer', ...) end, 3)
    print('body')
  )"),
            "");
  EXPECT_EQ(Printed(), "task.spawn 1 2\nbody");
  runtime->Step(0);
  EXPECT_EQ(Printed(), "delay a\ndelay b\ndelay c 7\nspawn 0\ndefer 3");
}

TEST_F(Scheduler, ZeroWaitIsDueAgainInTheSameRunAndTheGlobalWaitIsNot) {
  ASSERT_EQ(Run(R"(
    task.spawn(function() for i = 1, 3 do task.wait() end print('task.wait done', os.clock()) end)
    task.spawn(function() local dt = wait() print('wait', dt >= 1/30) end)
  )"),
            "");
  runtime->Step(0.01);
  EXPECT_EQ(Printed(), "task.wait done 0.01");
  runtime->Step(0.05);
  EXPECT_EQ(Printed(), "wait true");
}

TEST_F(Scheduler, EndlessZeroWaitsEndInTheBudget) {
  runtime->Steps = 100000;
  ASSERT_EQ(Run("task.spawn(function() while true do task.wait() end end)"), "");
  runtime->Step(0.1);
  EXPECT_EQ(runtime->Overruns, 1);
  EXPECT_EQ(Printed(), "error: main:1: ran out of steps");
}

TEST_F(Scheduler, DeferChainsRunEightyRoundsPerFlush) {
  ASSERT_EQ(Run("local count = 0 local function again() count += 1 task.defer(again) end task.defer(again) "
                "task.delay(0, function() print(count) end) "
                "task.spawn(function() task.wait(0.5) print(count) end)"),
            "");
  runtime->Step(0);  // run: the delayed print sees nothing yet, then one flush of 80
  EXPECT_EQ(Printed(), "0");
  runtime->Step(0.5);  // the closing flush of the first frame added 80 more
  EXPECT_EQ(Printed(), "160");
}

TEST_F(Scheduler, CancelRemovesAThreadsEntries) {
  ASSERT_EQ(Run(R"(
    local t = task.delay(1, function() print('never') end)
    task.cancel(t)
    task.cancel(print)
    task.cancel(coroutine.create(print))
    local w = task.spawn(function() task.wait(1) print('never either') end)
    task.cancel(w)
  )"),
            "");
  runtime->Step(2);
  EXPECT_EQ(Printed(), "");
  EXPECT_EQ(runtime->Waiting(), 0u);
}

TEST_F(Scheduler, BadArgumentsAndWaitsWhereNothingCanYield) {
  EXPECT_EQ(Run("task.spawn(1)"), "main:1: bad argument #1 (function or thread expected)");
  EXPECT_EQ(Run("task.delay(1, 2)"), "main:1: bad argument #1 (function or thread expected)");
  EXPECT_EQ(Run("task.delay('x', print)"), "main:1: bad argument #1 (number expected, got string)");
  Mount("g", {{"w.luau", "task.wait(1) return 1"}});
  EXPECT_EQ(Run("require('@g/w')"), "@g/w.luau:1: wait may only be called from a thread that can yield");
}

TEST_F(Scheduler, NaNWaitsCountAsZeroAndKeepTheListOrdered) {
  ASSERT_EQ(Run(R"(
    task.delay(0/0, function() print('nan') end)
    task.delay(1, function() print('one') end)
    task.delay(0.5, function() print('half') end)
  )"),
            "");
  runtime->Step(1);
  EXPECT_EQ(Printed(), "nan\nhalf\none");
}

TEST_F(Scheduler, RunServiceEventsSeeTheAdvancedClock) {
  ASSERT_EQ(Run(R"(
    local rs = game.RunService
    rs.Stepped:Connect(function(t, dt) print('stepped', t, dt) task.defer(print, 'deferred') end)
    rs.Heartbeat:Connect(function(dt) print('heartbeat', dt) end)
  )"),
            "");
  runtime->Step(0.5);
  EXPECT_EQ(Printed(), "stepped 0.5 0.5\ndeferred\nheartbeat 0.5");
}

TEST_F(Scheduler, ResumingADeadThreadIsSkipped) {
  ASSERT_EQ(Run(R"(
    local co = coroutine.create(function() end)
    coroutine.resume(co)
    task.defer(co)
    task.delay(0, co)
  )"),
            "");
  runtime->Step(0);
  EXPECT_EQ(Printed(), "");
}

}  // namespace
}  // namespace tarvik::script
