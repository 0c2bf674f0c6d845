// An engine thread as host code works on it: the main thread of a VM, the thread of a host
// call, or a coroutine. It reads a host function's arguments (the checks raise the script
// errors "bad argument #%d (%s)"), pushes and reads values, makes tables, host functions and
// host-value userdata, raises script errors, and calls into scripts, always protected.
//
// Host functions never raise engine errors themselves: they throw, and the one boundary that
// every host call crosses turns the throw into the script error once host code has unwound.
#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "foundation/error/error.h"
#include "foundation/files/stream.h"
#include "scripting/luau/value.h"

namespace tarvik::luau {

class State;
class Thread;
class VM;

// A host function: takes the calling thread, returns n >= 0 results (the top n values, see
// Return) or, through Yield, suspends its coroutine.
using HostFunction = std::move_only_function<int(State&)>;

// Whether an exception is the engine's own unwinding (a script error or "not enough memory"
// raised inside an engine call). Host code that catches broadly must rethrow these.
bool IsEngineError(const std::exception& e);

// Script failures reach host code as errors of this kind; the text is the engine's message.
inline constexpr ErrorKind kScriptError{"script error"};

// A kind of host value whose script objects all share one metatable, fixed when the class is
// made (NewUserDataClass). The default is none: each value has a metatable of its own.
struct UserDataClass {
  int Tag = 0;
};

// A member read or write on a value of a userdata class: the value's payload, the member's name
// and its atom (-1: none). A read returns its one result (Return); a write finds the value at
// index 3 and returns 0.
using MemberFunction = std::function<int(State&, std::any& payload, std::string_view name, int atom)>;
struct MemberAccess {
  // Names the metamethods ("Instance.__index") and the first argument's error ("Instance expected").
  std::string TypeName;
  MemberFunction Index, NewIndex;  // empty: the metatable's own entry, if any
};

struct CallParams {
  Value Fn;             // the callee
  int NRet = -1;        // results wanted; below 0: all
  bool Protect = true;  // return the failure instead of raising it in the calling script
};

class State {
 public:
  VM& Vm() const;

  // Stack. Indices follow the engine: 1 is the bottom (the first argument of a host call), -1
  // the top.
  int GetTop() const;
  void SetTop(int n) const;
  void Remove(int index) const;
  void Pop(int n = 1) const;
  void Push(const Value& value) const;
  Value Get(int index) const;
  Type TypeAt(int index) const;
  bool ToBool(int index) const;

  Table NewTable() const { return CreateTable(0, 0); }
  Table CreateTable(int arrayHint, int hashHint) const;
  // A table of these fields, sized for them and made in one pass (a record the host hands out
  // often: a field at a time costs a registry look-up each); read-only when asked.
  using Field = std::pair<std::string_view, Value>;
  Table NewRecord(std::span<const Field> fields, bool readOnly = false) const;
  // The same for a list of values, 1 to n.
  Table NewList(std::span<const Value> values) const;
  // mt: a Table, or anything else to remove the metatable. A UserData keeps its metatable for
  // later pushes.
  void SetMetatable(const Value& value, const Value& mt) const;
  Value GetMetatable(const Value& value) const;
  Table Globals() const;

  // Argument checks of host functions.
  Value CheckAny(int n) const;
  double CheckNumber(int n) const;
  // The argument when it is a number (a numeric string is not), without an error.
  std::optional<double> NumberIf(int n) const;
  int64_t CheckInt(int n) const;  // truncated; from -2^53 to 2^53
  std::string CheckString(int n) const;
  // The same without a copy: the bytes stay valid while the argument's slot holds them (a
  // number argument is turned into its text in its slot).
  std::string_view CheckStringView(int n) const;
  // The same with the string's atom (see VM::SetAtoms); -1 for a name without one, and for a
  // number argument.
  struct StringAtom {
    std::string_view Text;
    int Atom = -1;
  };
  StringAtom CheckStringAtom(int n) const;
  bool CheckBool(int n) const;
  Table CheckTable(int n) const;
  Function CheckFunction(int n) const;
  UserData CheckUserData(int n) const;
  // The payload of a host-value argument when it holds a T, without taking a handle; else the
  // type error for userdata.
  template <class T>
  T& CheckPayload(int n) const {
    if (T* payload = std::any_cast<T>(payloadAt(n))) return *payload;
    TypeError(n, Type::UserData);
  }
  // The payload of a host-value argument when it holds a T, else null: no handle, no error.
  template <class T>
  T* PayloadIf(int n) const {
    return std::any_cast<T>(payloadAt(n));
  }
  Datum CheckDatum(int n, int tag, std::string_view name) const;
  double OptNumber(int n, double fallback) const;
  int64_t OptInt(int n, int64_t fallback) const;
  std::string OptString(int n, std::string_view fallback) const;
  bool OptBool(int n, bool fallback) const;
  std::optional<Table> OptTable(int n) const;

  // Host functions. The name is what scripts and failure texts see ("panic in %s: %v").
  Function NewNamedFunction(std::string name, HostFunction fn) const;
  Function NewFunction(HostFunction fn) const { return NewNamedFunction({}, std::move(fn)); }
  void SetFuncs(const Table& table, std::vector<std::pair<std::string, HostFunction>> funcs) const;

  // Pushes the results and returns their count, the host function's result.
  template <class... V>
  int Return(V&&... values) const {
    Reserve(sizeof...(values));
    (pushResult(std::forward<V>(values)), ...);
    return static_cast<int>(sizeof...(values));
  }
  int ReturnList(std::span<const Value> values) const;
  // Pushes the values and returns the code that yields them to the resumer; the values of the
  // next resume become the host function's results.
  template <class... V>
  int Yield(V&&... values) const {
    return -Return(std::forward<V>(values)...) - 2;
  }

  // Script errors raised by host functions (they unwind host code to the boundary), for use
  // inside host calls only. RaiseError puts the calling script's position in front ("main:3: ").
  template <class... A>
  [[noreturn]] void RaiseError(fmt::format_string<A...> format, A&&... args) const {
    raise(Where(1) + fmt::format(format, std::forward<A>(args)...));
  }
  [[noreturn]] void Raise(std::string text) const { raise(std::move(text)); }
  // Ends a host function whose work the running budget no longer pays for with the budget's own
  // error, after the calling script's position ("main:3: ran out of steps").
  [[noreturn]] void RaiseBudgetEnd() const;
  [[noreturn]] void ArgError(int n, std::string_view text) const;
  [[noreturn]] void TypeError(int n, Type want) const;
  // The engine's position text of a stack level: "name:line: ", or empty.
  std::string Where(int level) const;

  // Calls into scripts, always in the engine's protected mode.
  Result<void> CallByParam(const CallParams& params, std::span<const Value> args = {}) const;
  // The callee and its arguments are on the stack already; a failure is raised (inside a host
  // call: at the script that called).
  void Call(int nargs, int nresults) const;
  Result<std::vector<Value>> PCall(const Value& fn, int nret, std::span<const Value> args = {}) const;

  // Chunks.
  Result<Function> Load(std::string_view source, std::string_view name,
                        const std::optional<Table>& env = std::nullopt) const;
  // Reads the source to its end (a read error comes back unchanged), then Load.
  Result<Function> LoadReader(files::Reader& reader, std::string_view name,
                              const std::optional<Table>& env = std::nullopt) const;
  // Load under the name "chunk", then a protected call keeping every result on the stack.
  Result<void> DoString(std::string_view source) const;
  void SetFEnv(const Function& fn, const Table& env) const;

  // Host values and datums.
  UserData NewUserData(std::any payload = {}, UserDataClass cls = {}) const;
  // A class of host values with that metatable, at most 13 per VM. Access gives the metatable
  // its __index and __newindex, which check the value and read the name; the metatable is then
  // read-only. A script's read or write of a constant name that has an atom reaches access in
  // place of the metamethod call: the same results and errors, at less cost.
  UserDataClass NewUserDataClass(const Table& meta, MemberAccess access) const;
  // Gives a datum tag (16 to 63) its metatable, once.
  Result<void> SetDatumMeta(int tag, const Table& meta) const;
  // The VM's metatable of that name, made empty on first request.
  Table NewTypeMetatable(std::string_view name) const;
  Value GetTypeMetatable(std::string_view name) const;

  // Coroutines.
  Thread NewThread(const Function& fn) const;
  bool IsYieldable() const;
  // The running coroutine; none on the main thread.
  std::optional<Thread> Running() const;
  std::optional<Thread> ThreadOf(const Object& object) const;
  // The chunk name of the function at that stack level without one leading "=" or "@"; empty
  // when the level has none.
  std::string Source(int level) const;

 protected:
  State(detail::Core* core, void* L) : core_(core), L_(L) {}
  friend struct detail::Access;
  [[noreturn]] void raise(std::string text) const;
  std::any* payloadAt(int n) const;
  void Reserve(size_t n) const;
  // A number, the most common result, goes without a Value.
  template <class V>
  void pushResult(V&& value) const {
    if constexpr (std::is_same_v<std::decay_t<V>, double>) {
      pushNumber(value);
    } else {
      Push(Value(std::forward<V>(value)));
    }
  }
  void pushNumber(double number) const;

  detail::Core* core_;
  void* L_;  // the engine's state of this thread
};

}  // namespace tarvik::luau
