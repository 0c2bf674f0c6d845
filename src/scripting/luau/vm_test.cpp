/*
 * Drives whole engines through the public VM and State calls: libraries and freezing, compiling
 * and loading, closing, heap counts and the statistics line. Most tests share a fixture that owns
 * the VM; there Run gives back the error text of a script, empty on success, and Eval gives back a
 * value. Tests that need their own options build a VM on a FakeClock, so time moves only when the
 * test moves it.
 */
#include "scripting/luau/vm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "scripting/luau/fixture_test.h"

namespace tarvik::luau {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class Engine : public VmTest {};

TEST_F(Engine, OpensTheLibrarySetAndNoOther) {
  for (const char* name :
       {"table", "string", "math", "bit32", "utf8", "buffer", "vector", "debug", "coroutine"}) {
    EXPECT_EQ(Eval(fmt::format("return type({})", name)).String(), "table") << name;
  }
  EXPECT_EQ(Eval("return type(os)").String(), "nil");
  // The base library is opened under an empty name, so its functions are globals and not fields of
  // a library table.
  EXPECT_EQ(Eval("return type(print)").String(), "function");
}

TEST(EngineOptions, CoroutinesOnlyWhenAsked) {
  FakeClock clock;
  // Statistics is set because its default follows the environment, which could otherwise add
  // output to the run.
  VM vm({.Clock = &clock, .Coroutines = false, .Statistics = false});
  EXPECT_EQ(RunOn(vm, "assert(coroutine == nil)"), "");
}

// The heap's highest point while a script makes garbage, over what stays alive: well past double
// at the engine's own pace, within about a quarter more with the goal at 110 and the step
// multiplier at 800.
TEST(EngineOptions, ACollectGoalHoldsTheHeapNearWhatLives) {
  const auto peakOverLive = [](int goal, int stepMul) {
    FakeClock clock;
    VM vm({.Clock = &clock, .CollectGoal = goal, .CollectStepMul = stepMul, .Statistics = false});
    int64_t peak = 0;
    // Memory(false) reads the heap without collecting, so sampling does not disturb the pace being
    // measured. The peak covers only the second script, the one that calls sample.
    vm.Globals().RawSetString("sample", vm.NewNamedFunction("sample", [&](State&) {
      peak = std::max(peak, vm.Memory(false));
      return 0;
    }));
    EXPECT_EQ(RunOn(vm, "kept = {} for i = 1, 20000 do kept[i] = {i} end"), "");
    // A full collection leaves just the live objects, mainly the 20,000 kept tables, as the base
    // of the ratio.
    const int64_t live = vm.Memory(true);
    EXPECT_EQ(RunOn(vm, R"(
      for i = 1, 300000 do
        local garbage = {i, i}
        if i % 64 == 0 then sample() end
      end
    )"),
              "");
    return static_cast<double>(peak) / static_cast<double>(live);
  };
  // Zeros leave the engine's own pace in place. With 10 MB alive, the first peak must pass 20 MB
  // and the second stay under 13.5 MB.
  EXPECT_GT(peakOverLive(0, 0), 2.0);
  EXPECT_LT(peakOverLive(110, 800), 1.35);
}

TEST_F(Engine, LibraryTablesAndTheStringMetatableAreFrozen) {
  EXPECT_THAT(Run("string.upper = nil"), HasSubstr("readonly"));
  EXPECT_THAT(Run("math.answer = 42"), HasSubstr("readonly"));
  EXPECT_THAT(Run("coroutine.wrap = print"), HasSubstr("readonly"));
  // All strings share this one metatable, so a script that could replace its __index would change
  // string methods for every other script in the engine.
  EXPECT_THAT(Run("getmetatable('').__index = {}"), HasSubstr("readonly"));
  EXPECT_EQ(Run("answer = 42"), "");  // the globals themselves stay open
}

TEST_F(Engine, DebugInfoRefusesOptionFAndSkipsItsOwnFrame) {
  EXPECT_THAT(Run("debug.info(1, 'f')"), HasSubstr("option 'f' is not available"));
  // With a thread in front, the options move to the third argument, and an f is refused anywhere
  // among them.
  EXPECT_THAT(Run("debug.info(coroutine.create(print), 1, 'sf')"), HasSubstr("option 'f' is not available"));
  EXPECT_EQ(Eval("local function who() return debug.info(1, 'sl') end return who()").String(), "main");
  EXPECT_EQ(Eval("local function who() local s, l = debug.info(1, 'sl') return l end\nreturn who()").String(),
            "1");
  EXPECT_EQ(Eval("return debug.info(print, 'n')").String(), "print");
  EXPECT_THAT(Run("debug.info(-1, 's')"), HasSubstr("level can't be negative"));  // passed on unchanged
  // A thread argument that is the running coroutine has the wrapper on its own stack, so its level
  // is raised too; another thread's level is passed on as given.
  EXPECT_EQ(
      Eval("return coroutine.wrap(function() return debug.info(coroutine.running(), 1, 's') end)()").String(),
      "main");
}

TEST_F(Engine, TracebackTakesNilAsNoMessage) {
  EXPECT_EQ(Eval("return type(debug.traceback(nil, 2))").String(), "string");
  EXPECT_EQ(Eval("return debug.traceback('m', 1):sub(1, 2)").String(), "m\n");
}

TEST_F(Engine, CompileReportsTheLineAfterTheName) {
  auto bad = VM::Compile("x =", "main");
  ASSERT_FALSE(bad);
  EXPECT_THAT(bad.error().Text(), StartsWith("main:1: "));
  EXPECT_TRUE(bad.error().Is(kScriptError));
  // Compile tells errors from bytecode by a first byte of 0, so even an empty source must give
  // bytes that start with something else.
  auto empty = VM::Compile("", "main");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->empty());
  EXPECT_NE((*empty)[0], 0);
}

TEST_F(Engine, LoadNamesChunksAndPositionsErrors) {
  EXPECT_THAT(Run("x ="), StartsWith("main:1:"));
  EXPECT_EQ(Run("\nerror('boom')"), "main:2: boom");
  const Table env = vm->NewTable();
  env.RawSetString("greeting", "hi");
  auto fn = vm->Load("return greeting", "env", env);
  ASSERT_TRUE(fn);
  auto results = vm->PCall(*fn, 1);
  ASSERT_TRUE(results);
  EXPECT_EQ(results->front().String(), "hi");
  // Load puts the environment and the function on the stack for a while; both must be gone again,
  // or each load would leave the stack higher.
  EXPECT_EQ(vm->GetTop(), 0);
}

TEST_F(Engine, LoadReaderReadsToTheEnd) {
  files::BytesReader source("return 'read'");
  auto fn = vm->LoadReader(source, "main");
  ASSERT_TRUE(fn);
  EXPECT_EQ(vm->PCall(*fn, 1)->front().String(), "read");
  // A failed read comes back with its own error kind and never reaches the compiler, so callers
  // can tell it from a script error.
  struct Broken final : files::Reader {
    Result<size_t> Read(std::span<std::byte>) override { return Fail(kClosed, "pipe closed"); }
  } broken;
  auto failed = vm->LoadReader(broken, "main");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Is(kClosed));
}

TEST_F(Engine, DoStringKeepsItsResults) {
  ASSERT_TRUE(vm->DoString("return 1, 2"));
  // DoString asks for all results and leaves them on the stack, where the caller has to take or
  // drop them.
  EXPECT_EQ(vm->GetTop(), 2);
  EXPECT_EQ(vm->Get(2).String(), "2");
  // Level 0 keeps the engine from putting a position before the message, so the text is exactly x.
  auto failed = vm->DoString("error('x', 0)");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Text(), "x");
}

TEST_F(Engine, SetFEnvChangesWhatAFunctionSees) {
  auto fn = vm->Load("return value", "main");
  ASSERT_TRUE(fn);
  const Table env = vm->NewTable();
  env.RawSetString("value", 5);
  vm->SetFEnv(*fn, env);
  auto results = vm->PCall(*fn, 1);
  ASSERT_TRUE(results);
  EXPECT_EQ(results->front().String(), "5");
}

TEST_F(Engine, CloseTwiceAndHandlesAfterwardsAreInert) {
  const Table table = vm->NewTable();
  table.RawSetString("a", 1);
  const UserData userData = vm->NewUserData(std::string("host"));
  vm->Close();
  // The second call returns early because the first cleared the main state; the VM's destructor
  // relies on the same check.
  vm->Close();
  EXPECT_TRUE(vm->Closed());
  EXPECT_TRUE(table.RawGetString("a").IsNil());
  table.RawSetString("b", 2);
  EXPECT_EQ(table.Len(), 0);
  // The host value is still readable through its handle after the engine has gone.
  EXPECT_EQ(*userData.As<std::string>(), "host");
}

TEST_F(Engine, NotClosedUnderItsOwnScripts) {
  SetGlobal("close", [this](State&) {
    vm->Close();
    return 0;
  });
  // Close throws before it changes anything, and the host call turns that into a script error, so
  // the VM goes on working.
  EXPECT_EQ(Run("close()"), "panic in close: luau: closing a VM while its scripts run");
  EXPECT_FALSE(vm->Closed());
  EXPECT_EQ(Eval("return 1").String(), "1");
}

TEST_F(Engine, MemoryCountsTheHeap) {
  const int64_t before = vm->Memory(true);
  EXPECT_GT(before, 0);
  ASSERT_EQ(Run("big = string.rep('x', 1000000)"), "");
  EXPECT_GT(vm->Memory(false), before + 1000000);
  ASSERT_EQ(Run("big = nil"), "");
  EXPECT_LT(vm->Memory(true), before + 100000);
}

// The count follows live objects and not the bytes: a table that grew and was emptied again
// keeps its slots but adds no object.
TEST_F(Engine, ObjectsCountsWhatLives) {
  // Both names are set before the baseline, so their key strings and the slots table are already
  // in the count.
  ASSERT_EQ(Run("slots, kept = {}, false"), "");
  const int64_t before = vm->Objects(), bytes = vm->Memory(true);
  ASSERT_EQ(Run("kept = {} for i = 1, 100 do kept[i] = {} end"), "");
  // One outer table and 100 inner ones make 101.
  EXPECT_EQ(vm->Objects(), before + 101);
  ASSERT_EQ(
      Run("kept = false for i = 1, 10000 do slots[i] = true end for i = 1, 10000 do slots[i] = nil end"), "");
  EXPECT_EQ(vm->Objects(), before);
  // The emptied table keeps at least 10,000 slots of 16 bytes or more, so over 160,000 bytes
  // remain with no object added.
  EXPECT_GT(vm->Memory(true), bytes + 100000);
}

TEST_F(Engine, FreezeTypesFreezesMetatablesAndTheirIndex) {
  const Table meta = vm->NewTypeMetatable("Thing");
  const Table methods = vm->NewTable();
  meta.RawSetString("__index", methods);
  // Asking again for a name gives the same metatable, whereas GetTypeMetatable gives nil for an
  // unknown name.
  EXPECT_EQ(vm->NewTypeMetatable("Thing"), meta);
  EXPECT_TRUE(vm->GetTypeMetatable("Other").IsNil());
  vm->FreezeTypes();
  EXPECT_TRUE(meta.ReadOnly());
  EXPECT_TRUE(methods.ReadOnly());
}

TEST(Statistics, OneLineAtMostEveryFiveSeconds) {
  FakeClock clock;
  std::vector<std::string> lines;
  VM vm({.Clock = &clock, .Statistics = true, .StatisticsSink = [&](std::string_view line) {
           lines.emplace_back(line);
         }});
  const Table kept = vm.NewTable();
  vm.NewNamedFunction("f", [](State&) { return 0; });
  vm.NewUserData();
  // The line is written before the new table is counted, hence its zeros. The later calls stay
  // silent because the clock has not moved.
  ASSERT_EQ(lines.size(), 1u);  // the first release point always writes
  // The standard library's patterns: the test library's own have no brackets on Windows.
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex("luau 0x[0-9a-f]+: references 0 held, userdata 0, host functions 0, [0-9]+ KB\n")))
      << lines[0];
  vm.Globals();
  EXPECT_EQ(lines.size(), 1u);
  // The gap must be more than 5 seconds; exactly 5 would still write nothing.
  clock.now += 6 * clock::kSecond;
  vm.Globals();  // the table handle of the first Globals has been let go
  ASSERT_EQ(lines.size(), 2u);
  // Only kept still holds a reference. The userdata and the function were let go, but they count
  // until the collector frees them.
  EXPECT_THAT(lines[1], HasSubstr("references 1 held, userdata 1, host functions 1, "));
}

}  // namespace
}  // namespace tarvik::luau
