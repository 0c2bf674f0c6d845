// The one boundary between scripts and host code: host functions are native closures that own
// their callable, and every way host code can fail becomes the script error only after host
// code has unwound. Calls from host code into scripts are always protected.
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

// Names the innermost running state for the duration of a host call or a resume.
class CurrentState {
 public:
  CurrentState(Core& core, lua_State* L) : core_(core), saved_(core.current) { core.current = L; }
  ~CurrentState() { core_.current = saved_; }
  CurrentState(const CurrentState&) = delete;
  CurrentState& operator=(const CurrentState&) = delete;

 private:
  Core& core_;
  lua_State* saved_;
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

int CallHost(lua_State* L) {
  auto* record =
      static_cast<HostFunctionRecord*>(lua_touserdatatagged(L, lua_upvalueindex(1), kHostFunctionTag));
  Core& core = *CoreOf(L);
  int rc = 0;
  std::string failure;
  bool failed = false;
  {
    CurrentState scope(core, L);
    try {
      core.Release();
      State state = Access::MakeState(&core, L);
      rc = record->fn(state);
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
      failure = panicText(record->name, e.what());
    } catch (...) {
      failed = true;
      failure = panicText(record->name, "unknown failure");
    }
  }
  if (failed || rc == -1) {
    if (!failed) failure = panicText(record->name, "result code -1");
    lua_pushlstring(L, failure.data(), failure.size());
    lua_error(L);
  }
  if (rc < -1) return lua_yield(L, -rc - 2);
  return rc;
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
    text = detail::ErrorText(L, -1);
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
