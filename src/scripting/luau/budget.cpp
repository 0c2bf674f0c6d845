// Budgets: at each safepoint of script code the engine's interrupt call-back checks, in this
// order, the heap against the cap, the steps left, and the clock (read at every 256th).
#include <algorithm>
#include <cstdio>
#include <utility>

#include "scripting/luau/core.h"

namespace tarvik::luau {
namespace {

using detail::BudgetRecord;

constexpr int kClockEvery = 256;

// The default also catches None, so callers must deal with None before they ask for a text.
const char* endText(BudgetEnd end) {
  switch (end) {
    case BudgetEnd::Steps:
      return "ran out of steps";
    case BudgetEnd::Memory:
      return "ran out of memory";
    default:
      return "ran past its wall time";
  }
}

// Counts n safepoints against the budget; the reason it ends, or None.
BudgetEnd spend(BudgetRecord& budget, const clock::Monotonic& clock, int64_t n) {
  if (budget.limited) {
    // A charge larger than what is left uses up the rest and ends the budget. With 100 steps, two
    // charges of 50 pass and leave 0; a further 1 fails.
    if (budget.steps < n) {
      budget.steps = 0;
      return BudgetEnd::Steps;
    }
    budget.steps -= n;
  }
  if (budget.deadline == 0) return BudgetEnd::None;
  // Clamped before the cast, so a huge n cannot overflow the int. A charge of 300 counts as 256
  // and so forces one reading.
  budget.countdown -= static_cast<int>(std::min<int64_t>(n, kClockEvery));
  if (budget.countdown > 0) return BudgetEnd::None;
  budget.countdown = kClockEvery;
  return clock.Now() >= budget.deadline ? BudgetEnd::WallTime : BudgetEnd::None;
}

int64_t heapBytes(lua_State* L) {
  // The engine reports whole KiB and the remaining bytes apart; 3 and 100 give 3172. Widening
  // first keeps the product from overflowing an int.
  return int64_t{lua_gc(L, LUA_GCCOUNT, 0)} * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
}

[[noreturn]] void raiseEnd(lua_State* L, BudgetEnd end) {
  lua_Debug ar;
  char text[LUA_IDSIZE + 64];
  // Level 0 is the running function; without a known line the reason stands alone.
  if (lua_getinfo(L, 0, "sl", &ar) && ar.currentline > 0) {
    std::snprintf(text, sizeof text, "%s:%d: %s", ar.short_src, ar.currentline, endText(end));
  } else {
    std::snprintf(text, sizeof text, "%s", endText(end));
  }
  lua_pushstring(L, text);
  lua_error(L);
}

void start(detail::Core& core, int64_t steps, int64_t deadline) {
  BudgetRecord& budget = core.budget;
  // Collects first when over the cap, so that old garbage does not end the new budget at its first
  // safepoint.
  if (budget.memCap != 0 && heapBytes(core.main) > budget.memCap) lua_gc(core.main, LUA_GCCOLLECT, 0);
  budget.running = true;
  budget.steps = steps;
  budget.limited = steps > 0;
  budget.countdown = kClockEvery;
  budget.deadline = deadline;
  budget.ended = BudgetEnd::None;
}

}  // namespace

namespace detail {

void Interrupt(lua_State* L, int gc) {
  if (gc >= 0) return;  // the collector's calls never count
  Core& core = *CoreOf(L);
  BudgetRecord& budget = core.budget;
  if (!budget.running) return;
  // A script may catch the error, so an ended budget raises it again at each later safepoint.
  if (budget.ended != BudgetEnd::None) raiseEnd(L, budget.ended);
  if (budget.memCap != 0 && heapBytes(L) > budget.memCap) {
    budget.ended = BudgetEnd::Memory;
    raiseEnd(L, budget.ended);
  }
  // A limit of N lets N safepoints pass and raises at the next one.
  if (const BudgetEnd end = spend(budget, *core.clock, 1); end != BudgetEnd::None) {
    budget.ended = end;
    raiseEnd(L, end);
  }
}

}  // namespace detail

void VM::SetBudget(int64_t steps, std::optional<clock::Nanos> deadline) {
  if (!core_->main) return;
  // The record uses 0 for no deadline, so a given deadline of 0 or less becomes 1, which still
  // counts as a time.
  start(*core_, steps, deadline ? std::max<clock::Nanos>(*deadline, 1) : 0);
}

// Takes a duration from now, where SetBudget takes a point in time. An ended budget still counts
// as running until EndBudget, so this can revive it.
void VM::RenewBudget(int64_t steps, clock::Nanos duration) {
  if (!core_->main || !core_->budget.running) return;
  start(*core_, steps, duration <= 0 ? 0 : core_->clock->Now() + duration);
}

BudgetEnd VM::EndBudget() {
  core_->budget.running = false;
  // Hands the reason over once; a second call gives None.
  return std::exchange(core_->budget.ended, BudgetEnd::None);
}

bool VM::Budgeting() const { return core_->budget.running; }

BudgetEnd VM::Ended() const { return core_->budget.running ? core_->budget.ended : BudgetEnd::None; }

// Records the end but raises nothing: host work must stop on false, and the script stops at its
// next safepoint. A charge of 0 or less only asks for the state.
bool VM::Charge(int64_t steps) {
  BudgetRecord& budget = core_->budget;
  if (!budget.running) return true;
  if (budget.ended == BudgetEnd::None && steps > 0) budget.ended = spend(budget, *core_->clock, steps);
  return budget.ended == BudgetEnd::None;
}

void State::RaiseBudgetEnd() const {
  const BudgetEnd end = core_->budget.ended;
  // Falls back to the steps text when no end was recorded.
  raise(Where(1) + endText(end == BudgetEnd::None ? BudgetEnd::Steps : end));
}

std::string_view BudgetEndText(BudgetEnd end) { return end == BudgetEnd::None ? "" : endText(end); }

}  // namespace tarvik::luau
