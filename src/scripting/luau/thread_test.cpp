/*
 * Runs coroutines made from short Luau snippets through the host-side Thread handle and checks the
 * status, values and error text after each resume. Several tests register a host function that
 * writes into the test's local variables, run a script that calls it, and then compare what it
 * recorded; this is how they observe state in the middle of a resume. Those functions capture
 * locals by reference, so the scripts must run while the test body is still active. The last test
 * also measures native stack use across nested resumes.
 */
#include "scripting/luau/thread.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scripting/luau/fixture_test.h"

namespace tarvik::luau {
namespace {

using ::testing::HasSubstr;

class Coroutines : public VmTest {
 protected:
  // The body must return a function, because the result of If is dereferenced unchecked.
  Thread Make(std::string_view body) { return vm->NewThread(*Eval(body).If<Function>()); }
};

TEST_F(Coroutines, RunToTheEnd) {
  Thread thread = Make("return function() return 3, 4 end");
  EXPECT_EQ(thread.Status(), ResumeStatus::Suspended);
  auto result = thread.Resume();
  EXPECT_EQ(result.Status, ResumeStatus::Finished);
  EXPECT_EQ(result.Values, (std::vector<Value>{3, 4}));
  EXPECT_FALSE(result.Failure);
  EXPECT_EQ(thread.Status(), ResumeStatus::Finished);
  // Resuming a finished coroutine is refused with a result, not thrown, and its status before this
  // call is already Finished.
  auto again = thread.Resume();
  EXPECT_EQ(again.Status, ResumeStatus::Failed);
  EXPECT_EQ(again.Failure->Text(), "cannot resume dead coroutine");
}

TEST_F(Coroutines, YieldAndResumeWithValues) {
  Thread thread = Make("return function(a) local b = coroutine.yield(a + 6) return b end");
  const Value one[] = {1};
  // The first resume supplies the function's arguments: a is 1, so the yield hands out 1 + 6 = 7.
  auto first = thread.Resume(one);
  EXPECT_EQ(first.Status, ResumeStatus::Suspended);
  EXPECT_EQ(first.Values, (std::vector<Value>{7}));
  const Value eight[] = {8};
  // Later values become the results of the pending yield: b is 8 and is returned.
  auto second = thread.Resume(eight);
  EXPECT_EQ(second.Status, ResumeStatus::Finished);
  EXPECT_EQ(second.Values, (std::vector<Value>{8}));
}

TEST_F(Coroutines, FailuresGiveTheirText) {
  // An error value that is not text speaks through its __tostring, run under the budget, else
  // it names its type.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"error({})", "an error object (table)"},
      {"error(setmetatable({}, {__tostring = function() return 'told' end}))", "told"},
      {"error(setmetatable({}, {__tostring = function() error('again') end}))", "an error object (table)"},
      {"error(setmetatable({}, {__tostring = function() return {} end}))", "an error object (table)"},
      {"error(setmetatable({}, {__tostring = function() while true do end end}))", "an error object (table)"},
      {"error(newproxy())", "an error object (userdata)"},
  };
  for (const auto& [body, text] : cases) {
    // Each case gets a fresh budget, so the endless loop cannot use up the steps of the case after
    // it.
    vm->SetBudget(10'000, std::nullopt);
    auto failed = Make("return function() " + std::string(body) + " end").Resume();
    // Only the body with the endless __tostring runs out of steps. The others, including the
    // __tostring that raises an error, must end within the budget.
    EXPECT_EQ(vm->EndBudget(),
              body.find("while") != std::string_view::npos ? BudgetEnd::Steps : BudgetEnd::None);
    EXPECT_EQ(failed.Status, ResumeStatus::Failed);
    EXPECT_EQ(failed.Failure->Text(), text) << body;
  }
  // Error values that are not text are moved to the resuming thread's stack to be read; a height
  // of 0 shows that they were popped again.
  EXPECT_EQ(vm->GetTop(), 0);
  // Level 0 keeps the engine from putting the source position before the message, so the text is
  // exactly "bad".
  Thread thread = Make("return function() error('bad', 0) end");
  auto text = thread.Resume();
  EXPECT_EQ(text.Failure->Text(), "bad");
  EXPECT_EQ(thread.Status(), ResumeStatus::Failed);
}

TEST_F(Coroutines, RunningAndThreadOf) {
  // Outside a resume the main thread runs, which does not count as a coroutine.
  EXPECT_FALSE(vm->Running());
  std::optional<Thread> seen;
  SetGlobal("whoami", [&](State& s) {
    // This handle is built inside the call with its own reference, so it can be used after the
    // coroutine has finished.
    seen = s.Running();
    return 0;
  });
  Thread thread = Make("return function() whoami() end");
  ASSERT_EQ(thread.Resume().Status, ResumeStatus::Finished);
  ASSERT_TRUE(seen);
  // The two handles hold separate references; Same compares the coroutine beneath them.
  EXPECT_TRUE(seen->Same(thread));
  const Value value = thread.GetValue();
  auto back = vm->ThreadOf(*value.If<Object>());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Same(thread));
  const Value buffer = Eval("return buffer.create(4)");
  // A buffer is held as an Object too, so ThreadOf has to look at the kind and not just at the
  // handle type.
  EXPECT_FALSE(vm->ThreadOf(*buffer.If<Object>()));
}

TEST_F(Coroutines, OnlyCoroutinesMayYield) {
  std::vector<bool> yieldable;
  SetGlobal("probe", [&](State& s) {
    yieldable.push_back(s.IsYieldable());
    return 0;
  });
  ASSERT_EQ(Run("probe()"), "");
  ASSERT_EQ(Make("return function() probe() end").Resume().Status, ResumeStatus::Finished);
  // The first entry comes from the main thread, the second from inside a coroutine.
  EXPECT_EQ(yieldable, (std::vector<bool>{false, true}));
}

TEST_F(Coroutines, SourceDropsOneMark) {
  // Level 0 is the host function itself, so level 1 is the chunk that called it.
  SetGlobal("source", [](State& s) { return s.Return(s.Source(1)); });
  // The names must come back whole, even those that start with a mark of their own, since Source
  // strips a single one.
  for (const auto& [name, want] : {std::pair{"main", "main"}, {"@g/x", "@g/x"}, {"=x", "=x"}}) {
    auto fn = vm->Load("return source()", name);
    ASSERT_TRUE(fn);
    auto results = vm->PCall(*fn, 1);
    ASSERT_TRUE(results);
    EXPECT_EQ(results->front().String(), want);
  }
  // No call stack here is 50 levels deep, so there is no source to report.
  EXPECT_EQ(vm->Source(50), "");
}

TEST_F(Coroutines, OnlyNewOrYieldedCoroutinesAreResumed) {
  // A coroutine that asks the host to resume itself, and one that resumes the one that resumed
  // it: both are refused, and the host function's own arguments are untouched.
  std::optional<Thread> outer;
  std::vector<std::string> seen;
  SetGlobal("poke", [&](State& s) {
    seen.push_back(fmt::format("{}", static_cast<int>(outer->Status())));
    auto result = outer->Resume();
    seen.push_back(result.Failure ? result.Failure->Text() : "resumed");
    // Read after the refused resume on purpose: an argument lost or overwritten by it would show
    // up here.
    seen.push_back(s.CheckString(1));
    return 0;
  });
  // The first poke runs in outer itself. The second runs in a wrapped coroutine while outer waits
  // for it; both times outer's status is Active, which prints as 3.
  outer = Make("return function() poke('self') coroutine.wrap(function() poke('inner') end)() end");
  auto result = outer->Resume();
  // The streamed text is evaluated only when the check fails, so Failure may be empty on success.
  EXPECT_EQ(result.Status, ResumeStatus::Finished) << result.Failure->Text();
  EXPECT_THAT(seen, testing::ElementsAre("3", "cannot resume non-suspended coroutine", "self", "3",
                                         "cannot resume non-suspended coroutine", "inner"));
}

TEST_F(Coroutines, NestedResumesShareTheNativeDepthLimit) {
  // A task that spawns itself through the host: every level is a host call and a resume. They
  // end in the engine's "C stack overflow" as a script error, within a native stack far below
  // the smallest that the engine's thread gets (1 MB).
  int depth = 0;
  int deepest = 0;
  uintptr_t top = 0;
  uintptr_t bottom = UINTPTR_MAX;
  std::string failure;
  SetGlobal("spawn", [&](State& s) {
    // The address of this local stands for the native stack position at this level. The lowest and
    // highest seen give the distance between the outermost and innermost calls, whichever way the
    // stack grows.
    const char marker = 0;
    const auto here = reinterpret_cast<uintptr_t>(&marker);
    top = std::max(top, here);
    bottom = std::min(bottom, here);
    ++depth;
    deepest = std::max(deepest, depth);
    Thread thread = s.NewThread(s.CheckFunction(1));
    const Value self[] = {s.Get(1)};
    auto result = thread.Resume(self);
    --depth;
    // The innermost resume returns first, so the first failure kept is the one that hit the limit.
    // It is not raised again, so the levels above finish normally and Run reports no error.
    if (result.Failure && failure.empty()) failure = result.Failure->Text();
    return 0;
  });
  ASSERT_EQ(Run("local function f(self) spawn(self) end spawn(f)"), "");
  EXPECT_THAT(failure, HasSubstr("C stack overflow"));
  // The count depends on what one level of host call plus resume costs against the engine's limit;
  // a change in that cost shows up here.
  EXPECT_EQ(deepest, 200);
  // About 7 KB a level unoptimised, under 1 KB optimised: the players' build fits 1 MB easily.
#ifdef NDEBUG
  constexpr uintptr_t kStack = 1u << 20;
#else
  // Spread over 200 levels, 2 MB leaves about 10 KB for each.
  constexpr uintptr_t kStack = 2u << 20;
#endif
  EXPECT_LT(top - bottom, kStack) << (top - bottom) / deepest << " bytes a level";
  RecordProperty("native_stack_bytes", static_cast<int>(top - bottom));
  // The engine's own wrap behaves the same way.
  EXPECT_THAT(Run("local function f() coroutine.wrap(f)() end f()"), HasSubstr("C stack overflow"));
}

}  // namespace
}  // namespace tarvik::luau
