#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scripting/luau/fixture_test.h"

namespace tarvik::luau {
namespace {

using ::testing::HasSubstr;
constexpr clock::Nanos kMs = clock::kMillisecond;
constexpr clock::Nanos kS = clock::kSecond;

class Budgets : public VmTest {};

TEST_F(Budgets, StepsRunOutAndStayOut) {
  vm->SetBudget(100000, std::nullopt);
  EXPECT_TRUE(vm->Budgeting());
  // Catching the first error does not help: every later safepoint raises it again.
  EXPECT_EQ(Run("local caught = 0\n"
                "while true do\n"
                "  pcall(function() while true do end end)\n"
                "  caught += 1\n"
                "end"),
            "main:2: ran out of steps");
  EXPECT_EQ(vm->EndBudget(), BudgetEnd::Steps);
  EXPECT_EQ(vm->EndBudget(), BudgetEnd::None);
  EXPECT_FALSE(vm->Budgeting());
  EXPECT_EQ(Run("for i = 1, 1000000 do end"), "");  // no budget: nothing counted
}

TEST_F(Budgets, OneStepLetsOneSafepointPass) {
  // Each call of f is a safepoint: a limit of N lets N pass and raises at the next one.
  ASSERT_EQ(Run("function f() end"), "");
  const Value f = vm->Globals().RawGetString("f");
  vm->SetBudget(1, std::nullopt);
  EXPECT_TRUE(vm->PCall(f, 0));
  auto second = vm->PCall(f, 0);
  ASSERT_FALSE(second);
  EXPECT_THAT(second.error().Text(), HasSubstr("ran out of steps"));
  EXPECT_EQ(vm->EndBudget(), BudgetEnd::Steps);
}

TEST_F(Budgets, ZeroStepsAndNoDeadlineCountNothing) {
  vm->SetBudget(0, std::nullopt);
  EXPECT_EQ(Run("for i = 1, 1000000 do end"), "");
  EXPECT_EQ(vm->EndBudget(), BudgetEnd::None);
}

TEST_F(Budgets, TheClockIsReadEvery256Safepoints) {
  clock.step = kMs;  // each reading moves time on
  vm->SetBudget(0, clock.now + kS);
  EXPECT_THAT(Run("while true do end"), HasSubstr("ran past its wall time"));
  EXPECT_EQ(vm->EndBudget(), BudgetEnd::WallTime);
  EXPECT_GE(clock.now, 101 * kS);
  EXPECT_LT(clock.now, 102 * kS);
}

TEST_F(Budgets, ADeadlineAlreadyPastEndsAtTheFirstReading) {
  vm->SetBudget(0, 0);
  EXPECT_THAT(Run("while true do end"), HasSubstr("ran past its wall time"));
  EXPECT_EQ(vm->EndBudget(), BudgetEnd::WallTime);
  vm->SetBudget(0, clock.now - 5 * kS);
  EXPECT_EQ(Run("for i = 1, 200 do end"), "");  // no reading before the 256th safepoint
  EXPECT_THAT(Run("for i = 1, 1000 do end"), HasSubstr("ran past its wall time"));
  vm->EndBudget();
}

TEST_F(Budgets, RenewRestartsOnlyARunningBudget) {
  vm->RenewBudget(10, kS);
  EXPECT_FALSE(vm->Budgeting());
  vm->SetBudget(1000, std::nullopt);
  EXPECT_THAT(Run("while true do end"), HasSubstr("ran out of steps"));
  vm->RenewBudget(0, 0);
  EXPECT_TRUE(vm->Budgeting());
  EXPECT_EQ(Run("for i = 1, 100000 do end"), "");
  EXPECT_EQ(vm->EndBudget(), BudgetEnd::None);
}

TEST_F(Budgets, HostWorkIsChargedToTheRunningBudget) {
  EXPECT_TRUE(vm->Charge(1'000'000'000));  // no budget: nothing to charge
  vm->SetBudget(100, std::nullopt);
  EXPECT_TRUE(vm->Charge(50));
  EXPECT_TRUE(vm->Charge(50));
  EXPECT_FALSE(vm->Charge(1));
  EXPECT_FALSE(vm->Charge(0));  // it stays ended
  EXPECT_EQ(vm->EndBudget(), BudgetEnd::Steps);
  EXPECT_EQ(BudgetEndText(BudgetEnd::Steps), "ran out of steps");

  // Host work that scripts ask for in a loop: the script stops at its next safepoint.
  int calls = 0;
  SetGlobal("work", [&](State& s) {
    ++calls;
    s.Vm().Charge(1000);  // once it fails, the work would stop here
    return 0;
  });
  vm->SetBudget(10'000, std::nullopt);
  EXPECT_EQ(Run("while true do work() end"), "main:1: ran out of steps");
  EXPECT_LE(calls, 11);
  vm->EndBudget();

  clock.step = kMs;
  vm->SetBudget(0, clock.now + 10 * kMs);
  int charged = 0;
  while (vm->Charge(300)) ++charged;  // every charge of 256 or more reads the clock
  EXPECT_EQ(charged, 9);
  EXPECT_EQ(vm->EndBudget(), BudgetEnd::WallTime);
  EXPECT_EQ(BudgetEndText(BudgetEnd::None), "");
}

TEST(MemoryCap, AppliesAtSafepointsInsideBudgetsOnly) {
  FakeClock clock;
  VM vm({.Clock = &clock, .MemCap = 8 << 20, .Statistics = false});
  auto grow = vm.Load("local t = {} for i = 1, 200000 do t[i] = {i} end", "main");
  ASSERT_TRUE(grow);
  EXPECT_TRUE(vm.PCall(*grow, 0));  // no budget, no cap
  vm.SetBudget(0, std::nullopt);
  auto capped = vm.PCall(*grow, 0);
  ASSERT_FALSE(capped);
  EXPECT_EQ(capped.error().Text(), "main:1: ran out of memory");
  EXPECT_EQ(vm.EndBudget(), BudgetEnd::Memory);
}

}  // namespace
}  // namespace tarvik::luau
