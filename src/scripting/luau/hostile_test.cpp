// Scripts from strangers: whatever they do ends in a script error, and the engine stays usable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scripting/luau/fixture_test.h"
#include "scripting/luau/thread.h"

namespace tarvik::luau {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;

// The low ceiling lets the memory tests reach it quickly; the base fixture still sets the clock
// and turns statistics off.
class Hostile : public VmTest {
 protected:
  Hostile() : VmTest({.HeapCeiling = 64u << 20}) {}

  void ExpectUsable() {
    EXPECT_EQ(Eval("return 1 + 1").String(), "2");
    EXPECT_EQ(vm->GetTop(), 0);
  }
};

TEST_F(Hostile, RunawayRecursion) {
  EXPECT_THAT(Run("local function f() return 1 + f() end f()"), HasSubstr("stack overflow"));
  // The pcalls absorb the overflow deep in the recursion, so the chunk goes on to its own error;
  // level 0 leaves that text without a position.
  EXPECT_THAT(Run("local function f() pcall(f) end f() error('after', 0)"), "after");
  EXPECT_THAT(Run("local t = setmetatable({}, {}) getmetatable(t).__index = function(s, k) return s[k] end "
                  "return t.x"),
              HasSubstr("stack overflow"));
  ExpectUsable();
}

TEST_F(Hostile, RecursionThroughHostCallsEndsAtTheNativeLimit) {
  SetGlobal("again", [](State& s) {
    // The function is handed itself as its argument, so each round nests a script call inside a
    // host call inside another protected call. Every level catches the failure and raises its text
    // again, which carries it out to the first call.
    auto result = s.PCall(s.Get(1), 0, std::vector<Value>{s.Get(1)});
    if (!result) s.Raise(result.error().Text());
    return 0;
  });
  EXPECT_THAT(Run("local function f(self) again(self) end again(f)"), HasSubstr("C stack overflow"));
  ExpectUsable();
}

TEST_F(Hostile, MemoryPastTheCeilingIsAScriptError) {
  // Each buffer takes 16 MiB and stays reachable, so the fourth cannot fit under 64 MiB beside the
  // rest of the heap.
  EXPECT_EQ(Run("local keep = {} for i = 1, 1000 do keep[i] = buffer.create(2^24) end"), "not enough memory");
  EXPECT_THAT(Run("local s = 'x' while true do s = s .. s end"), "not enough memory");
  // Either the engine's own length limit or the ceiling may refuse 1 GiB first, so both texts are
  // accepted.
  EXPECT_THAT(Run("local t = {} for i = 1, 1000 do t[i] = string.rep('x', 2^30) end"),
              AnyOf(HasSubstr("not enough memory"), HasSubstr("too large")));
  EXPECT_LT(vm->Memory(true), 8 << 20);
  ExpectUsable();
}

TEST_F(Hostile, MemoryHostCodeHoldsForScriptsCountsAgainstTheCeiling) {
  SetGlobal("hold", [](State& s) { return s.Return(s.Vm().Hold(s.CheckInt(1))); });
  // Host code at top level is always given memory, as the allocator never refuses it either.
  ASSERT_TRUE(vm->Hold(60 << 20));
  EXPECT_EQ(vm->Held(), 60 << 20);
  // 60 MiB held plus 8 MiB is 68 MiB, past the ceiling of 64, so a script gets neither the hold
  // nor a buffer of that size.
  EXPECT_EQ(Eval("return hold(8 * 2^20)").If<bool>(), std::optional(false));
  EXPECT_EQ(Run("local b = buffer.create(8 * 2^20)"), "not enough memory");
  EXPECT_EQ(vm->Held(), 60 << 20);  // the refused hold counted nothing
  vm->Free(60 << 20);
  EXPECT_EQ(Eval("return hold(8 * 2^20)").If<bool>(), std::optional(true));
  EXPECT_EQ(Run("local b = buffer.create(8 * 2^20)"), "");
  vm->Free(1 << 30);  // more than is held: nothing goes below zero
  EXPECT_EQ(vm->Held(), 0);
  // The 8 MiB buffer may still be uncollected, so the bound leaves 16 MiB for the heap.
  EXPECT_GT(vm->Room(), 48 << 20);
  ExpectUsable();
}

TEST(HostileDefaults, AGigabyteBufferIsRefused) {
  FakeClock clock;
  VM vm({.Clock = &clock, .Statistics = false});
  EXPECT_EQ(RunOn(vm, "local keep = {} for i = 1, 8 do keep[i] = buffer.create(2^30) end"),
            "not enough memory");
}

TEST_F(Hostile, ErrorsInsideMetamethods) {
  EXPECT_EQ(Run("local t = setmetatable({}, {__index = function() error('index', 0) end}) return t.x"),
            "index");
  EXPECT_EQ(Run("local t = setmetatable({}, {__tostring = function() error('text', 0) end}) print(t)"),
            "text");
  // Two separate tables are needed, as comparing a table with itself would not call __eq.
  EXPECT_EQ(Run("local m = {__eq = function() error('eq', 0) end} "
                "return setmetatable({}, m) == setmetatable({}, m)"),
            "eq");
  SetGlobal("boom", [](State&) -> int { throw std::runtime_error("host"); });
  EXPECT_EQ(Run("local t = setmetatable({}, {__index = boom}) return t.x"), "panic in boom: host");
  // The handler fails too; only the type of the second result is checked, not its wording.
  EXPECT_EQ(Eval("return select(2, xpcall(error, function() error('handler') end, 'x'))").GetType(),
            Type::String);
  ExpectUsable();
}

TEST_F(Hostile, EndlessLoopsInsideProtectedCallsEndOnTheRealClock) {
  clock::SystemMonotonic steady;
  VM real({.Clock = &steady, .Statistics = false});
  // The deadline is a point on the VM's own clock, not a duration, so it is built from that
  // clock's reading.
  real.SetBudget(0, steady.Now() + 50 * clock::kMillisecond);
  const auto started = steady.Now();
  // The outer loop starts another endless loop whenever pcall returns, so a budget error that
  // could be caught once and forgotten would leave the script running.
  EXPECT_THAT(RunOn(real, "while true do pcall(function() while true do end end) end"),
              HasSubstr("ran past its wall time"));
  EXPECT_LT(steady.Now() - started, 2 * clock::kSecond);
  EXPECT_EQ(real.EndBudget(), BudgetEnd::WallTime);
}

TEST_F(Hostile, LoopsInsideCoroutinesEndTheirResume) {
  // Each round runs pcall(error) as the body of a new coroutine, which catches the error and
  // finishes normally, so nothing but the step budget ends the loop.
  Thread thread = vm->NewThread(
      *Eval("return function() while true do coroutine.wrap(pcall)(error) end end").If<Function>());
  vm->SetBudget(50000, std::nullopt);
  auto result = thread.Resume();
  EXPECT_EQ(vm->EndBudget(), BudgetEnd::Steps);
  EXPECT_EQ(result.Status, ResumeStatus::Failed);
  EXPECT_THAT(result.Failure->Text(), HasSubstr("ran out of steps"));
  ExpectUsable();
}

TEST_F(Hostile, ClosingWithSuspendedCoroutinesAndLiveHostValues) {
  // Host values whose payloads hold handles into the same engine: closing frees them all, and
  // the handles left in host hands go inert.
  const Table kept = vm->NewTable();
  const UserData holder = vm->NewUserData(kept);
  // The callable owns a second handle to the host value, so closing has to drop that one while
  // holder stays in the test's hands.
  SetGlobal("hold", [holder](State& s) { return s.Yield(holder); });
  Thread thread =
      vm->NewThread(*Eval("return function() local self = {} self.me = self hold() end").If<Function>());
  EXPECT_EQ(thread.Resume().Status, ResumeStatus::Suspended);
  vm->Close();
  EXPECT_EQ(thread.Status(), ResumeStatus::Failed);
  EXPECT_EQ(thread.Resume().Failure->Text(), "cannot resume dead coroutine");
  // The payload outlives the VM through holder, and the table handle inside it reads nil instead
  // of reaching the closed engine.
  EXPECT_TRUE(holder.As<Table>()->RawGetString("x").IsNil());
}

TEST_F(Hostile, HostValuesFreedByTheCollectorMayNotCallTheEngine) {
  // A payload that writes to a table when it goes: inside the collector that write is dropped.
  struct Writer {
    std::optional<Table> table;
    ~Writer() {
      if (table) table->RawSetString("gone", true);
    }
  };
  const Table log = vm->NewTable();
  // The shared pointer is moved into the host value below, which makes the payload its only owner,
  // so the destructor runs when the collector frees the userdata.
  auto writer = std::make_shared<Writer>();
  writer->table = log;
  vm->NewUserData(std::move(writer));
  vm->Memory(true);
  // The log handle has kept the table alive throughout, so nil here means the write did nothing,
  // not that the table went.
  EXPECT_TRUE(log.RawGetString("gone").IsNil());
  ExpectUsable();
}

}  // namespace
}  // namespace tarvik::luau
