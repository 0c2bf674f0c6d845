// The one boundary between scripts and host code: host functions are native closures that own
// their callable, and every way host code can fail becomes the script error only after host
// code has unwound. The engine's direct member reads and writes of userdata classes cross the
// same boundary. Calls from host code into scripts are always protected.
#include <memory>
#include <new>
#include <typeinfo>

#include <fmt/format.h>
#include <lualib.h>

#include "scripting/luau/core.h"

namespace tarvik::luau::detail {
namespace {

struct HostFunctionRecord {
  std::string name;
  HostFunction fn;
};

std::string panicText(const std::string& name, std::string_view what) {
  return fmt::format("panic in {}: {}", name.empty() ? "an unnamed host function" : name, what);
}

// Names the innermost running state, and the state of the innermost host call, for the
// duration of a host call.
class CurrentState {
 public:
  CurrentState(Core& core, lua_State* L)
      : core_(core), savedCurrent_(core.current), savedHostCall_(core.hostCall) {
    core.current = L;
    core.hostCall = L;
  }
  ~CurrentState() {
    core_.current = savedCurrent_;
    core_.hostCall = savedHostCall_;
  }
  CurrentState(const CurrentState&) = delete;
  CurrentState& operator=(const CurrentState&) = delete;

 private:
  Core& core_;
  lua_State* savedCurrent_;
  lua_State* savedHostCall_;
};

}  // namespace

void DropHostFunction(lua_State* L, void* memory) {
  Core& core = *CoreOf(L);
  Collecting collecting(core);
  std::destroy_at(static_cast<HostFunctionRecord*>(memory));
  --core.liveHostFunctions;
}

ScriptScope::ScriptScope(Core& core, lua_State* L) : core_(core), saved_(core.current) {
  ++core.scriptDepth;
  core.current = L;
}
ScriptScope::~ScriptScope() {
  --core_.scriptDepth;
  core_.current = saved_;
}

}  // namespace tarvik::luau::detail

namespace tarvik::luau {

bool IsEngineError(const std::exception& e) {
  // The engine's exception type is its own; learn it once from a throw that nothing catches.
  static const std::type_info* const engineType = [] {
    const std::type_info* found = nullptr;
    lua_State* L = luaL_newstate();
    try {
      lua_pushliteral(L, "probe");
      lua_error(L);
    } catch (const std::exception& thrown) {
      found = &typeid(thrown);
    }
    lua_close(L);
    return found;
  }();
  return engineType && typeid(e) == *engineType;
}

}  // namespace tarvik::luau

namespace tarvik::luau::detail {

namespace {

// Runs host code for the engine with the arguments on the stack: its result code (n >= 0
// results on top, or a yield of -rc - 2 values). A failure is raised as the script error only
// here, after host code has unwound; name is the host function's, for the panic text.
template <class Run>
int boundary(lua_State* L, const std::string& name, Run&& run) {
  Core& core = *CoreOf(L);
  int rc = 0;
  std::string failure;
  bool failed = false;
  {
    CurrentState scope(core, L);
    try {
      core.Release();
      State state = Access::MakeState(&core, L);
      rc = run(state);
      const int top = lua_gettop(L);
      if (rc > top || (rc < -1 && -rc - 2 > top)) {
        throw Misuse("luau: more results than values on the stack");
      }
    } catch (const Raised& raised) {
      failed = true;
      failure = raised.text;
    } catch (const Error& error) {
      failed = true;
      failure = error.Text();
    } catch (const std::exception& e) {
      if (IsEngineError(e)) throw;
      failed = true;
      failure = panicText(name, e.what());
    } catch (...) {
      failed = true;
      failure = panicText(name, "unknown failure");
    }
  }
  if (failed || rc == -1) {
    if (!failed) failure = panicText(name, "result code -1");
    lua_pushlstring(L, failure.data(), failure.size());
    lua_error(L);
  }
  return rc;
}

// A member access of a value of a class, run in place of the class's metamethod: the class's
// function gets what the metamethod would have read from the stack.
int directMember(lua_State* L, void* data, int atom, int tag, bool write) {
  Core& core = *CoreOf(L);
  const ClassRecord& cls = *core.classes[static_cast<size_t>(tag - kFirstClassTag)];
  std::any& payload = (*static_cast<UserDataSlot*>(data))->payload;
  // Only names with atoms come this way; the key on the stack is the same name.
  const std::string_view name = static_cast<size_t>(atom) < core.atoms.size()
                                    ? std::string_view(core.atoms[static_cast<size_t>(atom)])
                                    : std::string_view(lua_tostring(L, 2));
  const std::string& function = write ? cls.newIndexName : cls.indexName;
  const MemberFunction& member = write ? cls.access.NewIndex : cls.access.Index;
  const int rc = boundary(L, function, [&](State& s) { return member(s, payload, name, atom); });
  // A metamethod cannot yield, whichever way the engine called it.
  if (rc < -1) luaL_error(L, "attempt to yield across metamethod/C-call boundary");
  return rc;
}

}  // namespace

int CallHost(lua_State* L) {
  auto* record =
      static_cast<HostFunctionRecord*>(lua_touserdatatagged(L, lua_upvalueindex(1), kHostFunctionTag));
  const int rc = boundary(L, record->name, record->fn);
  if (rc < -1) return lua_yield(L, -rc - 2);
  return rc;
}

void DirectIndex(lua_State* L, void* data, int atom, uint16_t*, int tag) {
  const int rc = directMember(L, data, atom, tag, false);
  // The engine takes the top value; a metamethod call gives the first result, nil for none.
  if (rc == 0) lua_pushnil(L);
  if (rc > 1) lua_pop(L, rc - 1);
}

void DirectNewIndex(lua_State* L, void* data, int atom, uint16_t*, int tag) {
  directMember(L, data, atom, tag, true);
}

}  // namespace tarvik::luau::detail

namespace tarvik::luau {

using detail::Access;

Function State::NewNamedFunction(std::string name, HostFunction fn) const {
  core_->Release();
  lua_State* L = Access::L(*this);
  detail::ReserveStack(L, 2);
  void* memory = lua_newuserdatatagged(L, sizeof(detail::HostFunctionRecord), detail::kHostFunctionTag);
  const auto* record = new (memory) detail::HostFunctionRecord{std::move(name), std::move(fn)};
  ++core_->liveHostFunctions;
  lua_pushcclosurek(L, detail::CallHost, record->name.empty() ? nullptr : record->name.c_str(), 1, nullptr);
  Function function = Access::MakeFunction(detail::NewRef(*core_, L, -1), true);
  lua_pop(L, 1);
  return function;
}

void State::SetFuncs(const Table& table, std::vector<std::pair<std::string, HostFunction>> funcs) const {
  for (auto& [name, fn] : funcs) table.RawSetString(name, NewNamedFunction(name, std::move(fn)));
}

int State::ReturnList(std::span<const Value> values) const {
  Reserve(values.size());
  for (const Value& value : values) Push(value);
  return static_cast<int>(values.size());
}

Result<void> State::CallByParam(const CallParams& params, std::span<const Value> args) const {
  core_->Release();
  lua_State* L = Access::L(*this);
  std::string text;
  if (!lua_checkstack(L, static_cast<int>(args.size()) + 1)) {
    text = "stack overflow";
  } else {
    detail::PushValue(*core_, L, params.Fn);
    for (const Value& arg : args) detail::PushValue(*core_, L, arg);
    int status = 0;
    {
      detail::ScriptScope scope(*core_, L);
      status = lua_pcall(L, static_cast<int>(args.size()), params.NRet < 0 ? LUA_MULTRET : params.NRet, 0);
    }
    if (status == LUA_OK) return {};
    text = detail::FailureText(*core_, L, -1);
    if (text.empty()) text = fmt::format("an error object ({})", lua_typename(L, lua_type(L, -1)));
    lua_pop(L, 1);
  }
  if (params.Protect) return Fail(Error(kScriptError, std::move(text)));
  raise(std::move(text));
}

void State::Call(int nargs, int nresults) const {
  lua_State* L = Access::L(*this);
  int status = 0;
  {
    detail::ScriptScope scope(*core_, L);
    status = lua_pcall(L, nargs, nresults, 0);
  }
  if (status == LUA_OK) return;
  std::string text = detail::ErrorText(L, -1);
  lua_pop(L, 1);
  raise(std::move(text));
}

Result<std::vector<Value>> State::PCall(const Value& fn, int nret, std::span<const Value> args) const {
  const int height = GetTop();
  if (auto called = CallByParam({.Fn = fn, .NRet = nret, .Protect = true}, args); !called) {
    SetTop(height);
    return Fail(std::move(called).error());
  }
  std::vector<Value> results;
  const int top = GetTop();
  results.reserve(static_cast<size_t>(top - height));
  for (int i = height + 1; i <= top; ++i) results.push_back(Get(i));
  SetTop(height);
  return results;
}

}  // namespace tarvik::luau
