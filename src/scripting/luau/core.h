// The record behind one VM that its handles, its host functions and the engine's call-backs
// share. Private to the package: only its .cpp files see the engine's own interface.
#pragma once

#include <any>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <lua.h>

#include "foundation/clock/clock.h"
#include "scripting/luau/state.h"
#include "scripting/luau/thread.h"
#include "scripting/luau/value.h"
#include "scripting/luau/vm.h"

namespace tarvik::luau::detail {

// Userdata tags: host values, host functions (the closure's owner of its callable), host values
// of a class (one tag each, with the class's metatable), datums.
inline constexpr int kHostValueTag = 1;
inline constexpr int kHostFunctionTag = 2;
inline constexpr int kFirstClassTag = 3;
inline constexpr int kLastClassTag = 15;
inline constexpr int kFirstDatumTag = 16;
inline constexpr int kLastDatumTag = 63;

inline bool IsHostValueTag(int tag) {
  return tag == kHostValueTag || (tag >= kFirstClassTag && tag <= kLastClassTag);
}

// The running budget, checked by the engine's interrupt call-back at its safepoints.
struct BudgetRecord {
  bool running = false;
  bool limited = false;  // whether steps counts down
  int64_t steps = 0;
  int countdown = 256;   // safepoints until the next clock reading
  int64_t deadline = 0;  // clock nanoseconds; 0: none
  int64_t memCap = 0;    // bytes; 0: none
  BudgetEnd ended = BudgetEnd::None;
};

// A userdata class: how its members are read and written, and the names of its metamethods.
struct ClassRecord {
  MemberAccess access;
  std::string indexName, newIndexName;
};

struct Core : std::enable_shared_from_this<Core> {
  lua_State* main = nullptr;  // null once the VM is closed: every handle is inert from then on
  // The innermost running engine state: the state of the host call in progress or the coroutine
  // being resumed; null at top level.
  lua_State* current = nullptr;
  // The engine state of the innermost host call in progress, while its own frame is the
  // running one there; null at top level.
  lua_State* hostCall = nullptr;
  VM* vm = nullptr;
  const clock::Monotonic* clock = nullptr;

  // Memory: the heap the allocator has handed out, what host code holds for scripts, the hard
  // ceiling that both together may not pass while scripts run, and how many protected calls and
  // resumes of scripts are in progress.
  size_t heapBytes = 0;
  size_t hostBytes = 0;
  size_t heapCeiling = 0;
  int scriptDepth = 0;
  BudgetRecord budget;

  int weakUserData = LUA_NOREF;  // registry reference of the id -> userdata table, weak values
  // References whose handles went while the engine could not be called (inside its collector);
  // given back at the next release point, on this same thread.
  std::vector<int> dropped;
  int64_t refsHeld = 0;
  int64_t liveUserData = 0;
  int64_t liveHostFunctions = 0;
  int lastUserDataId = 0;
  int lastClassTag = kFirstClassTag - 1;
  std::array<std::shared_ptr<const ClassRecord>, kLastClassTag - kFirstClassTag + 1> classes;
  std::bitset<kLastDatumTag + 1> datumMetaSet;
  // The names that have atoms, in byte order: a name's atom is its place here.
  std::vector<std::string> atoms;
  bool atomsSet = false;
  std::map<std::string, Table, std::less<>> typeMetas;

  // Set while the engine's collector runs a destructor of ours: handles that go then may not
  // call the engine, so table operations do nothing.
  bool collecting = false;

  bool statistics = false;
  std::function<void(std::string_view)> statisticsSink;
  std::optional<clock::Nanos> lastLog;

  lua_State* Active() const { return current ? current : main; }
  // Gives back dropped references; writes the statistics line when it is on and due.
  // Inline, as every host call and push passes here and there is nearly always nothing to do.
  void Release() {
    if (!dropped.empty() || statistics) releaseNow();
  }
  void releaseNow();
  void WriteStatistics();
};

inline Core* CoreOf(lua_State* L) { return static_cast<Core*>(lua_callbacks(L)->userdata); }

// One registry reference, given back when the last handle holding it goes.
struct Ref {
  Ref(std::shared_ptr<Core> core, int ref, uintptr_t identity)
      : core(std::move(core)), ref(ref), identity(identity) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (core->main) core->dropped.push_back(ref);
  }
  std::shared_ptr<Core> core;
  int ref;
  uintptr_t identity;
};

struct UserDataRecord {
  const Core* owner = nullptr;
  std::any payload;
  int id = 0;
  int tag = kHostValueTag;    // a class's own tag gives the class's metatable
  std::optional<Table> meta;  // for tag 1 only
};

// What a host-value userdata holds: its host value, alive while the engine keeps the userdata.
using UserDataSlot = std::shared_ptr<UserDataRecord>;

// The slot of a host value at index (of any host-value tag), else null.
inline UserDataSlot* HostSlotAt(lua_State* L, int index) {
  if (!IsHostValueTag(lua_userdatatag(L, index))) return nullptr;
  return static_cast<UserDataSlot*>(lua_touserdata(L, index));
}

// The unwinding of host code that becomes a script error at the host-call boundary.
struct Raised {
  std::string text;
};

// A failure of host code itself (a value of another VM, ...): "panic in %s: %v" in a host call.
struct Misuse : std::logic_error {
  using std::logic_error::logic_error;
};

// While a script runs from host code: the heap ceiling applies, and the running state is named.
class ScriptScope {
 public:
  ScriptScope(Core& core, lua_State* L);
  ~ScriptScope();
  ScriptScope(const ScriptScope&) = delete;
  ScriptScope& operator=(const ScriptScope&) = delete;

 private:
  Core& core_;
  lua_State* saved_;
};

// The engine's interrupt call-back: enforces the running budget.
void Interrupt(lua_State* L, int gc);

// Marks a destructor run by the collector.
class Collecting {
 public:
  explicit Collecting(Core& core) : core_(core), saved_(core.collecting) { core.collecting = true; }
  ~Collecting() { core_.collecting = saved_; }
  Collecting(const Collecting&) = delete;
  Collecting& operator=(const Collecting&) = delete;

 private:
  Core& core_;
  bool saved_;
};

// The destructor of host-function userdata.
void DropHostFunction(lua_State* L, void* memory);

// The text of the value at idx for error reporting: a string, a number's engine text, else "".
std::string ErrorText(lua_State* L, int idx);
// The text of a script's error value at idx: ErrorText for a string or number; for another
// value, what its __tostring gives (called protected, under the running budget), else "an error
// object (%s)" with its type name.
std::string FailureText(Core& core, lua_State* L, int idx);

// The package's way into the handles and states that its public headers keep closed.
struct Access {
  static lua_State* L(const State& s) { return static_cast<lua_State*>(s.L_); }
  static Core* CoreOf(const State& s) { return s.core_; }
  static State MakeState(Core* core, lua_State* L) { return State(core, L); }
  static Thread MakeThread(Core* core, lua_State* L, Object object) {
    return Thread(core, L, std::move(object));
  }
  static Table MakeTable(std::shared_ptr<const Ref> ref) { return Table(std::move(ref)); }
  static Function MakeFunction(std::shared_ptr<const Ref> ref, bool host) {
    return Function(std::move(ref), host);
  }
  static Object MakeObject(std::shared_ptr<const Ref> ref, Type kind) { return Object(std::move(ref), kind); }
  static UserData MakeUserData(std::shared_ptr<UserDataRecord> record) { return UserData(std::move(record)); }
  static const Ref& RefOf(const Table& t) { return *t.ref_; }
  static const Ref& RefOf(const Function& f) { return *f.ref_; }
  static const Ref& RefOf(const Object& o) { return *o.ref_; }
  static const std::shared_ptr<UserDataRecord>& RecordOf(const UserData& u) { return u.record_; }
};

// Conversions between stack slots and values.
void PushValue(Core& core, lua_State* L, const Value& value);
Value ToValue(Core& core, lua_State* L, int index);
// A registry reference to the value at index.
std::shared_ptr<const Ref> NewRef(Core& core, lua_State* L, int index);
// Pushes the value of a reference; one of another VM is a misuse.
void PushRef(Core& core, lua_State* L, const Ref& ref);

// The native closure behind every host function.
int CallHost(lua_State* L);
// The engine's direct member read and write of a host value of a class, for a constant name
// with an atom: the class's member function runs in place of the metamethod call.
void DirectIndex(lua_State* L, void* data, int atom, uint16_t* cachedSlot, int tag);
void DirectNewIndex(lua_State* L, void* data, int atom, uint16_t* cachedSlot, int tag);
// The engine's atom call-back: a name's place among the VM's atoms, else -1. Never raises.
int16_t AtomOf(lua_State* L, const char* bytes, size_t length) noexcept;

// Whether index names a slot of the stack (or a pseudo-index).
bool InStack(lua_State* L, int index);
// Whether the engine reads index soundly, giving none beyond the top: every frame reserves the
// first LUA_MINSTACK slots, so a host function's argument index needs no look at the top.
inline bool Readable(lua_State* L, int index) {
  return (index > 0 && index <= LUA_MINSTACK) || InStack(L, index);
}

// The id -> userdata table is on top: pushes a new userdata for the record under a new number
// and files it there.
void PushNewUserData(Core& core, lua_State* L, const std::shared_ptr<UserDataRecord>& record);

// Makes sure n more slots fit, else raises the script error "stack overflow".
void ReserveStack(lua_State* L, int n);

}  // namespace tarvik::luau::detail
