// One script engine: a Luau state with its libraries, frozen library tables and a `debug.info`
// that hides the engine's own frames, plus the budgets that stop a script that runs too long,
// too far or too big. A VM is itself the State of its main thread.
//
// Budgets: SetBudget starts one (steps, a deadline on the VM's clock, and the memory cap given
// at creation); from then on the engine's safepoints check memory, then steps, then the clock
// (read at every 256th safepoint). A budget that has ended raises the same error ("ran out of
// memory", "ran out of steps", "ran past its wall time", after the script's position) at every
// later safepoint, also after a script caught it, until EndBudget or RenewBudget. Budgets do
// not nest: the caller starts one only when Budgeting() is false, and nested calls share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "scripting/luau/state.h"

namespace tarvik::luau {

enum class BudgetEnd : int { None = 0, Steps = 1, WallTime = 2, Memory = 3 };

// The heap that one engine may hold while scripts run, together with what host code holds for
// its scripts (see VM::Hold); past it an allocation fails and the script gets "not enough
// memory". Far above what any interface needs, and small enough that a script at the ceiling
// keeps the program within twice the memory of a game without scripts.
#ifndef TARVIK_LUAU_HEAP_CEILING
#define TARVIK_LUAU_HEAP_CEILING (192u << 20)
#endif
inline constexpr size_t kHeapCeiling = TARVIK_LUAU_HEAP_CEILING;

// Whether the environment asks for the statistics line (LUAU_DEBUG set and not empty), read
// once per program.
bool StatisticsWanted();

struct VmOptions {
  const clock::Monotonic* Clock = nullptr;  // required; must outlive the VM
  bool Coroutines = true;                   // open the coroutine library
  int64_t MemCap = 0;                       // bytes checked at safepoints inside budgets; 0: none
  size_t HeapCeiling = kHeapCeiling;
  // The collector's pace, 0 keeping the engine's own. The goal is how far the heap may grow past
  // what the last collection found alive before the next one ends, in percent of it (200: the
  // heap may double); the step multiplier how much collecting is done for each kilobyte
  // allocated (200). A lower goal holds the heap closer to its live objects, for more marking;
  // a higher multiplier lets each collection end sooner, nearer its goal.
  int CollectGoal = 0;
  int CollectStepMul = 0;
  // At most every 5 seconds, one line "luau 0x..: references N held, userdata N, host
  // functions N, N KB" on release points.
  bool Statistics = StatisticsWanted();
  std::function<void(std::string_view line)> StatisticsSink;  // default: standard error
};

// "ran out of steps", "ran past its wall time", "ran out of memory"; "" for None.
std::string_view BudgetEndText(BudgetEnd end);

// The engine's own error when an allocation is refused; host code refusing memory to a script
// raises the same text.
inline constexpr std::string_view kNotEnoughMemory = "not enough memory";

class VM : public State {
 public:
  // Fails (throws std::bad_alloc) only when the engine cannot be made at all.
  explicit VM(VmOptions options);
  ~VM();
  VM(const VM&) = delete;
  VM& operator=(const VM&) = delete;

  // Closes the engine once: every handle (Table, Function, Object, UserData, Thread's Resume and
  // Status) goes inert; the VM's other operations may not be used afterwards. Not from inside a
  // host call (a misuse: "luau: closing a VM while its scripts run").
  void Close();
  bool Closed() const;

  // The names that get atoms: each string equal to one of them gets its place among them in
  // byte order as its atom (CheckStringAtom; a userdata class reaches its host functions in
  // place). Set once, before the first chunk is loaded: a constant name loaded earlier keeps
  // having none. At most 32,767 names.
  void SetAtoms(std::vector<std::string> names);
  // The number of atoms; atoms run from 0 to AtomCount() - 1.
  int AtomCount() const;

  // Makes every type metatable read-only, and its __index table when it has one.
  void FreezeTypes();

  // The engine's heap in bytes, after a full collection when full.
  int64_t Memory(bool full);
  // The number of objects in that heap after a full collection. Unlike the bytes it stays put
  // when a table's slots are resized (which a table of weak values does at the pace of the
  // collector), so a count that climbs is objects kept alive.
  int64_t Objects();

  // steps 0: no step limit; no deadline: no time limit (a deadline already past ends the
  // budget at the first clock reading).
  void SetBudget(int64_t steps, std::optional<clock::Nanos> deadline);
  // Restarts the running budget with new limits (duration <= 0: no time limit) and clears an
  // earlier end; nothing when no budget runs.
  void RenewBudget(int64_t steps, clock::Nanos duration);
  // Ends the budget; why it ended (None when it did not run out).
  BudgetEnd EndBudget();
  bool Budgeting() const;
  // Charges host work done for a script (an instance cloned, a node laid out) to the running
  // budget, as that many safepoints; the clock is read as if they had passed. False once the
  // budget has ended: the host work should stop, and the script's next safepoint raises.
  bool Charge(int64_t steps);

  // The reason the running budget ended, None while it runs on (or none runs).
  BudgetEnd Ended() const;

  // Memory that host code keeps for scripts (text copied into the instance tree, values a host
  // function builds) counts with the engine's heap against the heap ceiling. While scripts run,
  // Hold refuses what would pass the ceiling (false, nothing counted); host code at top level is
  // always given it, as the allocator never refuses it either. Keep counts without refusing (a
  // host write that cannot fail); Free gives bytes back.
  bool Hold(int64_t bytes);
  void Keep(int64_t bytes);
  void Free(int64_t bytes);
  int64_t Held() const;
  // Bytes that may still be held or allocated before the ceiling.
  int64_t Room() const;

  // Compiles without an engine (optimisation 2, debug 1). A syntax error's text is the name,
  // ":line: " and the compiler's message.
  static Result<std::string> Compile(std::string_view source, std::string_view name);

 private:
  std::shared_ptr<detail::Core> core_owner_;
};

// Memory that one host call holds for its script while it works (arguments being fired, a
// value being encoded), counted with VM::Hold and given back on every way out.
class Holding {
 public:
  explicit Holding(VM& vm) : vm_(vm) {}
  ~Holding() { vm_.Free(bytes_); }
  Holding(const Holding&) = delete;
  Holding& operator=(const Holding&) = delete;
  // False when the bytes would pass the ceiling: nothing more is held.
  bool Hold(int64_t bytes) {
    if (!vm_.Hold(bytes)) return false;
    bytes_ += bytes > 0 ? bytes : 0;
    return true;
  }

 private:
  VM& vm_;
  int64_t bytes_ = 0;
};

}  // namespace tarvik::luau
