// Making and closing an engine: its allocator, libraries, frozen tables and `debug.info`;
// compiling and loading chunks; the statistics line; counting the heap.
#include "scripting/luau/vm.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include <fmt/format.h>
#include <luacode.h>
#include <lualib.h>

#include "foundation/files/caps.h"
#include "scripting/luau/core.h"

// The engine's walk over every object of its heap, from its debugging support; its header is
// not among the public ones.
void luaC_enumheap(lua_State* L, void* context,
                   void (*node)(void* context, void* ptr, uint8_t tt, uint8_t memcat, size_t size,
                                const char* name),
                   void (*edge)(void* context, void* from, void* to, const char* name));

namespace tarvik::luau {
namespace {

using detail::Access;
using detail::Core;

// Past the ceiling, and only while scripts run, an allocation fails: the engine raises "not
// enough memory" in the script. Host code at top level is never refused, so it never meets an
// engine error that nothing would catch.
void* allocate(void* ud, void* block, size_t oldSize, size_t newSize) {
  auto* core = static_cast<Core*>(ud);
  if (newSize == 0) {
    std::free(block);
    core->heapBytes -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize && core->scriptDepth > 0 &&
      core->heapBytes - oldSize + newSize + core->hostBytes > core->heapCeiling) {
    return nullptr;
  }
  void* moved = std::realloc(block, newSize);
  if (moved) core->heapBytes = core->heapBytes - oldSize + newSize;
  return moved;
}

void dropUserData(lua_State* L, void* memory) {
  Core& core = *detail::CoreOf(L);
  detail::Collecting collecting(core);
  std::destroy_at(static_cast<detail::UserDataSlot*>(memory));
  --core.liveUserData;
}

constexpr luaL_Reg kLibraries[] = {
    {"", luaopen_base},         {"table", luaopen_table},   {"string", luaopen_string},
    {"math", luaopen_math},     {"bit32", luaopen_bit32},   {"utf8", luaopen_utf8},
    {"buffer", luaopen_buffer}, {"vector", luaopen_vector}, {"debug", luaopen_debug},
};
constexpr luaL_Reg kCoroutineLibrary{"coroutine", luaopen_coroutine};

void openLibrary(lua_State* L, const luaL_Reg& library) {
  lua_pushcfunction(L, library.func, nullptr);
  lua_pushstring(L, library.name);
  lua_call(L, 1, 0);
}

void freezeGlobal(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  if (lua_istable(L, -1)) lua_setreadonly(L, -1, true);
  lua_pop(L, 1);
}

// `debug.info` without the option f (a script could reach host functions' callers' functions
// through it) and with levels counted from the script, not from this wrapper.
int debugInfo(lua_State* L) {
  const int n = lua_gettop(L);
  const bool withThread = lua_type(L, 1) == LUA_TTHREAD;
  const int optionsArg = withThread ? 3 : 2;
  size_t length = 0;
  const char* options = luaL_checklstring(L, optionsArg, &length);
  if (std::memchr(options, 'f', length)) luaL_argerror(L, optionsArg, "option 'f' is not available");
  const int levelArg = withThread ? 2 : 1;
  if (lua_type(L, levelArg) == LUA_TNUMBER && (!withThread || lua_tothread(L, 1) == L)) {
    const double level = lua_tonumber(L, levelArg);
    if (level >= 0) {
      lua_pushnumber(L, level + 1);
      lua_replace(L, levelArg);
    }
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

void replaceDebugInfo(lua_State* L) {
  lua_getglobal(L, "debug");
  lua_getfield(L, -1, "info");
  lua_pushcclosurek(L, debugInfo, "info", 1, nullptr);
  lua_setfield(L, -2, "info");
  lua_pop(L, 1);
}

void makeWeakUserDataTable(Core& core, lua_State* L) {
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  core.weakUserData = lua_ref(L, -1);
  lua_pop(L, 1);
}

// Compiles with the two levels the system uses; compile errors come back as the engine's
// marked bytes (a first byte 0, then ":line: message").
Result<std::string> compileBytes(std::string_view source) {
  lua_CompileOptions options{};
  options.optimizationLevel = 2;
  options.debugLevel = 1;
  // Paths from these globals name instances, which change under a running script: a constant
  // path must be read when it runs, not once when the chunk loads.
  static const char* const kMutableGlobals[] = {"game", "Game", "workspace", "Workspace", "script", nullptr};
  options.mutableGlobals = kMutableGlobals;
  size_t size = 0;
  char* bytes = nullptr;
  try {
    bytes = luau_compile(source.data(), source.size(), &options, &size);
  } catch (const std::bad_alloc&) {
    bytes = nullptr;
  }
  if (!bytes) return Fail("luau: out of memory compiling");
  std::string code(bytes, size);
  std::free(bytes);
  return code;
}

}  // namespace

bool StatisticsWanted() {
  static const bool wanted = [] {
    const char* setting = std::getenv("LUAU_DEBUG");
    return setting && *setting;
  }();
  return wanted;
}

VM::VM(VmOptions options) : State(nullptr, nullptr), core_owner_(std::make_shared<Core>()) {
  if (!options.Clock) throw std::invalid_argument("luau: a VM needs a clock");
  Core& core = *core_owner_;
  core.vm = this;
  core.clock = options.Clock;
  core.heapCeiling = options.HeapCeiling;
  core.budget.memCap = options.MemCap;
  core.statistics = options.Statistics;
  core.statisticsSink = std::move(options.StatisticsSink);
  if (!core.statisticsSink) {
    core.statisticsSink = [](std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); };
  }
  lua_State* L = lua_newstate(allocate, &core);
  if (!L) throw std::bad_alloc();
  core.main = L;
  core_ = &core;
  L_ = L;
  if (options.CollectGoal > 0) lua_gc(L, LUA_GCSETGOAL, options.CollectGoal);
  if (options.CollectStepMul > 0) lua_gc(L, LUA_GCSETSTEPMUL, options.CollectStepMul);
  lua_callbacks(L)->userdata = &core;
  lua_callbacks(L)->interrupt = detail::Interrupt;
  lua_callbacks(L)->useratom = detail::AtomOf;
  lua_setuserdatadtor(L, detail::kHostValueTag, dropUserData);
  for (int tag = detail::kFirstClassTag; tag <= detail::kLastClassTag; ++tag) {
    lua_setuserdatadtor(L, tag, dropUserData);
  }
  lua_setuserdatadtor(L, detail::kHostFunctionTag, detail::DropHostFunction);

  for (const luaL_Reg& library : kLibraries) openLibrary(L, library);
  if (options.Coroutines) openLibrary(L, kCoroutineLibrary);
  replaceDebugInfo(L);
  for (const luaL_Reg& library : kLibraries) {
    if (*library.name) freezeGlobal(L, library.name);
  }
  freezeGlobal(L, kCoroutineLibrary.name);
  lua_pushliteral(L, "");
  if (lua_getmetatable(L, -1)) lua_setreadonly(L, -1, true);
  lua_settop(L, 0);
  makeWeakUserDataTable(core, L);
}

VM::~VM() { Close(); }

void VM::Close() {
  Core& core = *core_owner_;
  if (!core.main) return;
  // The engine cannot be closed under its own running code; closing waits for the host's turn.
  if (core.scriptDepth > 0 || core.current) throw detail::Misuse("luau: closing a VM while its scripts run");
  lua_State* L = core.main;
  core.typeMetas.clear();
  core.classes = {};  // their member functions may hold what closing takes away
  // From here every handle is inert: references dropped later, also by the destructors that
  // closing runs, are forgotten with the engine.
  core.main = nullptr;
  core.current = nullptr;
  core.dropped.clear();
  lua_close(L);
}

bool VM::Closed() const { return core_owner_->main == nullptr; }

int64_t VM::Memory(bool full) {
  Core& core = *core_owner_;
  if (!core.main) return 0;
  core.Release();
  if (full) lua_gc(core.main, LUA_GCCOLLECT, 0);
  return int64_t{lua_gc(core.main, LUA_GCCOUNT, 0)} * 1024 + lua_gc(core.main, LUA_GCCOUNTB, 0);
}

int64_t VM::Objects() {
  Core& core = *core_owner_;
  if (!core.main) return 0;
  core.Release();
  lua_gc(core.main, LUA_GCCOLLECT, 0);
  int64_t count = 0;
  luaC_enumheap(
      core.main, &count,
      [](void* context, void*, uint8_t, uint8_t, size_t, const char*) { ++*static_cast<int64_t*>(context); },
      [](void*, void*, void*, const char*) {});
  return count;
}

bool VM::Hold(int64_t bytes) {
  Core& core = *core_owner_;
  if (bytes <= 0) return true;
  const auto wanted = static_cast<size_t>(bytes);
  if (core.scriptDepth > 0 &&
      (wanted > core.heapCeiling || core.heapBytes + core.hostBytes > core.heapCeiling - wanted)) {
    return false;
  }
  core.hostBytes += wanted;
  return true;
}

void VM::Keep(int64_t bytes) {
  if (bytes > 0) core_owner_->hostBytes += static_cast<size_t>(bytes);
}

void VM::Free(int64_t bytes) {
  Core& core = *core_owner_;
  if (bytes <= 0) return;
  // What was held before this VM counted it (a tree made before its runtime) is given back too.
  core.hostBytes -= std::min(core.hostBytes, static_cast<size_t>(bytes));
}

int64_t VM::Held() const { return static_cast<int64_t>(core_owner_->hostBytes); }

int64_t VM::Room() const {
  const Core& core = *core_owner_;
  const size_t used = core.heapBytes + core.hostBytes;
  return used >= core.heapCeiling ? 0 : static_cast<int64_t>(core.heapCeiling - used);
}

void VM::FreezeTypes() {
  for (const auto& [name, table] : core_owner_->typeMetas) {
    table.SetReadOnly(true);
    const Value index = table.RawGetString("__index");
    if (const Table* methods = index.If<Table>()) methods->SetReadOnly(true);
  }
}

Result<std::string> VM::Compile(std::string_view source, std::string_view name) {
  TRY(std::string code, compileBytes(source));
  if (!code.empty() && code[0] == 0) {
    return Fail(Error(kScriptError, std::string(name).append(code, 1)));
  }
  return code;
}

Result<Function> State::Load(std::string_view source, std::string_view name,
                             const std::optional<Table>& env) const {
  core_->Release();
  TRY(const std::string code, compileBytes(source));
  lua_State* L = Access::L(*this);
  detail::ReserveStack(L, 2);
  const std::string chunkName = std::string("=").append(name);
  if (env) Push(*env);
  const int status = luau_load(L, chunkName.c_str(), code.data(), code.size(), env ? -1 : 0);
  if (env) lua_remove(L, -2);
  if (status != 0) {
    std::string text = detail::ErrorText(L, -1);
    lua_pop(L, 1);
    return Fail(Error(kScriptError, std::move(text)));
  }
  Function function = *Get(-1).If<Function>();
  lua_pop(L, 1);
  return function;
}

Result<Function> State::LoadReader(files::Reader& reader, std::string_view name,
                                   const std::optional<Table>& env) const {
  TRY(const std::string source, files::ReadAll(reader, files::kScriptCap));
  return Load(source, name, env);
}

Result<void> State::DoString(std::string_view source) const {
  TRY(const Function function, Load(source, "chunk"));
  return CallByParam({.Fn = function, .NRet = -1, .Protect = true});
}

void State::SetFEnv(const Function& fn, const Table& env) const {
  lua_State* L = Access::L(*this);
  Push(fn);
  Push(env);
  lua_setfenv(L, -2);
  lua_pop(L, 1);
}

VM& State::Vm() const { return *core_->vm; }

}  // namespace tarvik::luau

namespace tarvik::luau::detail {

void Core::releaseNow() {
  if (!main) {
    dropped.clear();
    return;
  }
  const std::vector<int> taken = std::move(dropped);
  dropped.clear();
  for (const int ref : taken) lua_unref(main, ref);
  refsHeld -= static_cast<int64_t>(taken.size());
  if (statistics) WriteStatistics();
}

void Core::WriteStatistics() {
  const auto now = clock->Now();
  if (lastLog && now - *lastLog <= 5 * clock::kSecond) return;
  lastLog = now;
  statisticsSink(fmt::format("luau {}: references {} held, userdata {}, host functions {}, {} KB\n",
                             fmt::ptr(vm), refsHeld, liveUserData, liveHostFunctions,
                             lua_gc(main, LUA_GCCOUNT, 0)));
}

}  // namespace tarvik::luau::detail
