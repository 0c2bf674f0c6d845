/*
 * Exercises the boundary between scripts and host functions: arguments and results, the texts that
 * failures turn into, yields, nested calls and how long a registered callable lives. Most tests
 * register lambdas as globals and then run a chunk, which gives back either its failure text or
 * its first result. A failure inside a lambda becomes a script error only once the lambda has
 * unwound, and the protected call around the chunk turns that error back into text.
 */
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scripting/luau/fixture_test.h"
#include "scripting/luau/thread.h"

namespace tarvik::luau {
namespace {

using ::testing::HasSubstr;

class HostCall : public VmTest {};

TEST_F(HostCall, ArgumentsAndResultsCrossTheBoundary) {
  SetGlobal("sum", [](State& s) {
    double total = 0;
    for (int i = 1; i <= s.GetTop(); ++i) total += s.CheckNumber(i);
    return s.Return(total, "done", true, nullptr);
  });
  // The numbers 1 to 8 add up to 36, which prints without a decimal part, and nullptr arrives as
  // nil.
  EXPECT_EQ(Eval("local t, d, b, n = sum(1, 2, 3, 4, 5, 6, 7, 8) return t .. d .. tostring(b) .. tostring(n)")
                .String(),
            "36donetruenil");
  SetGlobal("many", [](State& s) {
    // Far more values than the slots a frame starts with, so this passes only because ReturnList
    // reserves room before it pushes.
    std::vector<Value> values(7000, Value(1));
    return s.ReturnList(values);
  });
  EXPECT_EQ(Eval("return select('#', many())").String(), "7000");
}

TEST_F(HostCall, TooManyResultsIsAScriptErrorNotACrash) {
  SetGlobal("flood", [](State& s) {
    std::vector<Value> values(100000, Value(1));
    return s.ReturnList(values);
  });
  EXPECT_THAT(Run("flood()"), HasSubstr("stack overflow"));
  // Claims five results while its stack is empty; the boundary sees 5 > 0 and throws a Misuse,
  // which becomes the panic text.
  SetGlobal("liar", [](State&) { return 5; });
  EXPECT_THAT(Run("liar()"), HasSubstr("panic in liar: "));
}

TEST_F(HostCall, FailuresBecomeScriptErrorsWithTheirTexts) {
  SetGlobal("raise", [](State& s) -> int { s.RaiseError("no {} here", "cheese"); });
  SetGlobal("plain", [](State& s) -> int { s.Raise("just this"); });
  SetGlobal("broken", [](State&) -> int { throw std::runtime_error("index 7 out of range"); });
  SetGlobal("failing", [](State&) -> int { throw Errorf("store: closed"); });
  vm->Globals().RawSetString("anon",
                             vm->NewFunction([](State&) -> int { throw std::runtime_error("oops"); }));
  EXPECT_EQ(Run("\n\nraise()"), "main:3: no cheese here");
  EXPECT_EQ(Run("plain()"), "just this");
  EXPECT_EQ(Run("broken()"), "panic in broken: index 7 out of range");
  // An Error keeps its own text, since the boundary catches it ahead of other exceptions, which
  // get the panic prefix.
  EXPECT_EQ(Run("failing()"), "store: closed");
  EXPECT_EQ(Run("anon()"), "panic in an unnamed host function: oops");
  EXPECT_EQ(Eval("local ok, e = pcall(raise) return e").String(),
            "no cheese here");  // pcall: no script frame
  EXPECT_EQ(Eval("return debug.info(raise, 'n')").String(), "raise");
  EXPECT_EQ(vm->GetTop(), 0);
}

TEST_F(HostCall, EngineErrorsPassThroughHostCode) {
  // A host function that calls a failing script unprotected sees the failure as its own.
  SetGlobal("relay", [](State& s) {
    s.Push(s.CheckFunction(1));
    s.Call(0, 0);
    return 0;
  });
  EXPECT_EQ(Run("relay(function() error('inner', 0) end)"), "inner");
  // Memory errors raised inside a host function's engine calls unwind it untouched.
  FakeClock clock;
  VM small({.Clock = &clock, .HeapCeiling = 64u << 20, .Statistics = false});
  small.Globals().RawSetString("grow", small.NewNamedFunction("grow", [](State& s) {
    try {
      const Table t = s.NewTable();
      // The loop has no end of its own. The number at the end makes every string different, so
      // each round needs about 1 MiB more until the 64 MiB ceiling refuses it.
      for (int i = 1;; ++i) t.RawSetInt(i, std::string(1 << 20, 'x') + std::to_string(i));
    } catch (const std::exception& e) {
      if (IsEngineError(e)) throw;  // host code that catches broadly lets the engine's own pass
    }
    return 0;
  }));
  // There is no panic prefix, because the boundary rethrows the engine's own exception just as the
  // lambda does.
  EXPECT_EQ(RunOn(small, "grow()"), "not enough memory");
}

TEST_F(HostCall, CallByParamTurnsErrorValuesIntoText) {
  auto raiseTable = Eval("return function() error({}) end");
  auto raiseNumber = Eval("return function() error(5, 0) end");
  auto table = vm->CallByParam({.Fn = raiseTable});
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error().Text(), "an error object (table)");
  auto number = vm->CallByParam({.Fn = raiseNumber});
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error().Text(), "5");
  // A result count of -1 asks for all results, so both come back, in swapped order.
  auto results = vm->PCall(Eval("return function(a, b) return b, a end"), -1, std::vector<Value>{1, "two"});
  ASSERT_TRUE(results);
  ASSERT_EQ(results->size(), 2u);
  EXPECT_EQ((*results)[0].String(), "two");
  EXPECT_EQ(vm->GetTop(), 0);
  // Unprotected inside a host call: the failure is raised at the script that called.
  SetGlobal("unprotected", [](State& s) {
    (void)s.CallByParam({.Fn = s.Get(1), .Protect = false});
    return 0;
  });
  EXPECT_EQ(Run("unprotected(function() error({}) end)"), "an error object (table)");
}

TEST_F(HostCall, HostFunctionsYieldFromCoroutines) {
  // A yield of n values has the result code -n - 2, so this one returns -3 and CallHost yields one
  // value, 21 * 2 = 42. The 8 given to the second resume becomes the result of pause, hence 9.
  SetGlobal("pause", [](State& s) { return s.Yield(s.CheckNumber(1) * 2); });
  const Function body = *Eval("return function() local got = pause(21) return got + 1 end").If<Function>();
  Thread thread = vm->NewThread(body);
  auto first = thread.Resume();
  ASSERT_EQ(first.Status, ResumeStatus::Suspended);
  ASSERT_EQ(first.Values.size(), 1u);
  EXPECT_EQ(first.Values[0].String(), "42");
  const Value eight[] = {8};
  auto second = thread.Resume(eight);
  ASSERT_EQ(second.Status, ResumeStatus::Finished);
  EXPECT_EQ(second.Values[0].String(), "9");
  // Yielding where the engine does not allow it gets the engine's own error.
  EXPECT_THAT(Run("pause(1)"), HasSubstr("attempt to yield"));
}

TEST_F(HostCall, RegistrationsLiveAsLongAsTheEngineKeepsTheFunction) {
  struct Counted {
    int* alive;
    explicit Counted(int* a) : alive(a) { ++*alive; }
    // The moved-from object still runs its destructor, so a move has to count up as well.
    // Declaring this constructor also rules out copies.
    Counted(Counted&& other) noexcept : alive(other.alive) { ++*alive; }
    ~Counted() { --*alive; }
  };
  int alive = 0;
  // The handle is discarded at once, but its Ref only queues the registry reference, which is
  // given back at a later release point.
  vm->NewNamedFunction("gone", [counted = Counted(&alive)](State&) { return 0; });
  EXPECT_EQ(alive, 1);
  vm->Memory(true);  // the handle went: the first collection frees the closure and its callable
  vm->Memory(true);
  EXPECT_EQ(alive, 0);
}

TEST_F(HostCall, SetFuncsNamesEachFunction) {
  const Table lib = vm->NewTable();
  std::vector<std::pair<std::string, HostFunction>> funcs;
  funcs.emplace_back("one", [](State& s) { return s.Return(1); });
  funcs.emplace_back("two", [](State& s) { return s.Return(2); });
  vm->SetFuncs(lib, std::move(funcs));
  vm->Globals().RawSetString("lib", lib);
  EXPECT_EQ(Eval("return lib.one() + lib.two()").String(), "3");
  EXPECT_EQ(Eval("return debug.info(lib.two, 'n')").String(), "two");
  EXPECT_TRUE(lib.RawGetString("one").If<Function>()->IsHost());
  EXPECT_FALSE(Eval("return function() end").If<Function>()->IsHost());
}

}  // namespace
}  // namespace tarvik::luau
