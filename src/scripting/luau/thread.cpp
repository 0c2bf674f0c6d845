// Coroutines driven from host code. A resume passes the innermost running state on, so nested
// resumes through host calls share the engine's native depth limit and end in "C stack
// overflow" as a script error instead of overflowing the native stack.
#include "scripting/luau/thread.h"

#include "scripting/luau/core.h"

namespace tarvik::luau {

using detail::Access;

namespace {

// Copies the whole stack of co, bottom first, and empties it. The emptying matters after a normal
// end: the engine tells a finished coroutine from a new one by its empty stack, so results left
// there would make it look suspended and ready to start.
std::vector<Value> takeAll(detail::Core& core, lua_State* co) {
  std::vector<Value> values;
  const int top = lua_gettop(co);
  values.reserve(static_cast<size_t>(top));
  for (int i = 1; i <= top; ++i) values.push_back(detail::ToValue(core, co, i));
  lua_settop(co, 0);
  return values;
}

ResumeResult failed(std::string text) {
  return {.Status = ResumeStatus::Failed, .Failure = Error(kScriptError, std::move(text))};
}

}  // namespace

Thread State::NewThread(const Function& fn) const {
  core_->Release();
  lua_State* L = Access::L(*this);
  detail::ReserveStack(L, 1);
  lua_State* co = lua_newthread(L);
  // The reference is taken while the new thread is still on L's stack; popped first, it would be
  // open to collection.
  Object object = Access::MakeObject(detail::NewRef(*core_, L, -1), Type::Thread);
  lua_pop(L, 1);
  // The function waits at the bottom of the coroutine's own stack. The first Resume pushes its
  // values above it, and the engine calls it with them.
  detail::PushValue(*core_, co, fn);
  return Access::MakeThread(core_, co, std::move(object));
}

ResumeResult Thread::Resume(std::span<const Value> values) {
  if (!core_->main) return failed("cannot resume dead coroutine");
  core_->Release();
  lua_State* co = Access::L(*this);
  lua_State* from = core_->Active();
  switch (lua_costatus(from, co)) {
    case LUA_COSUS:
      break;
    case LUA_COFIN:
    case LUA_COERR:
      return failed("cannot resume dead coroutine");
    // Either co is the running thread itself, or it resumed another that has not come back yet.
    default:
      return failed("cannot resume non-suspended coroutine");
  }
  // Refused before anything is pushed, so the coroutine stays suspended and can still be resumed
  // with fewer values.
  if (!lua_checkstack(co, static_cast<int>(values.size()))) return failed("stack overflow");
  for (const Value& value : values) detail::PushValue(*core_, co, value);
  int status = 0;
  {
    // The scope covers the resume alone and has ended before results or error text are read.
    detail::ScriptScope scope(*core_, co);
    status = lua_resume(co, from, static_cast<int>(values.size()));
  }
  if (status == LUA_OK || status == LUA_YIELD) {
    return {.Status = status == LUA_YIELD ? ResumeStatus::Suspended : ResumeStatus::Finished,
            .Values = takeAll(*core_, co)};
  }
  // The error value is read where scripts may still run: its __tostring cannot run on the dead
  // coroutine.
  std::string text;
  // Strings and numbers need no metamethod and are read in place. So is any other value when from
  // has no room to receive it.
  if (lua_type(co, -1) == LUA_TSTRING || lua_type(co, -1) == LUA_TNUMBER || !lua_checkstack(from, 4)) {
    text = detail::ErrorText(co, -1);
  } else {
    lua_xmove(co, from, 1);
    text = detail::FailureText(*core_, from, -1);
    lua_pop(from, 1);
  }
  // Drops what the failed run left behind. The engine keeps the error status apart from the stack,
  // so Status still gives Failed.
  lua_settop(co, 0);
  return failed(std::move(text));
}

ResumeStatus Thread::Status() const {
  if (!core_->main) return ResumeStatus::Failed;
  switch (lua_costatus(core_->Active(), Access::L(*this))) {
    case LUA_COSUS:
      return ResumeStatus::Suspended;
    case LUA_COFIN:
      return ResumeStatus::Finished;
    case LUA_COERR:
      return ResumeStatus::Failed;
    // Covers both the running coroutine and one waiting for a coroutine it resumed.
    default:
      return ResumeStatus::Active;
  }
}

bool State::IsYieldable() const { return lua_isyieldable(Access::L(*this)) != 0; }

std::optional<Thread> State::Running() const {
  lua_State* L = Access::L(*this);
  detail::ReserveStack(L, 1);
  // lua_pushthread pushes the thread in either case and returns nonzero for the main one, which is
  // no coroutine; hence the pop on both paths.
  if (lua_pushthread(L)) {
    lua_pop(L, 1);
    return std::nullopt;
  }
  Object object = Access::MakeObject(detail::NewRef(*core_, L, -1), Type::Thread);
  lua_pop(L, 1);
  return Access::MakeThread(core_, L, std::move(object));
}

std::optional<Thread> State::ThreadOf(const Object& object) const {
  if (object.Kind() != Type::Thread || !core_->main) return std::nullopt;
  lua_State* L = Access::L(*this);
  Push(object);
  lua_State* co = lua_tothread(L, -1);
  // co stays valid after the pop because object holds a reference to it, and the returned Thread
  // keeps a copy of object.
  lua_pop(L, 1);
  if (!co) return std::nullopt;
  return Access::MakeThread(core_, co, object);
}

std::string State::Source(int level) const {
  lua_Debug ar;
  // A level deeper than the call stack makes lua_getinfo return 0, which gives the empty string.
  if (!lua_getinfo(Access::L(*this), level, "s", &ar) || !ar.source) return {};
  std::string_view source = ar.source;
  // One leading mark goes and no more: "=@g/x" gives "@g/x".
  if (!source.empty() && (source.front() == '=' || source.front() == '@')) source.remove_prefix(1);
  return std::string(source);
}

}  // namespace tarvik::luau
