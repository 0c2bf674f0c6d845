// Atoms and userdata classes. The engine gives each string that names a member a small number,
// once, when the string is first asked for it; a class of host values with one metatable lets
// the engine call that metatable's host functions in place for a constant member name that has
// an atom, without the metamethod call and without looking the name up again.
#include <algorithm>

#include "scripting/luau/core.h"

namespace tarvik::luau::detail {

int16_t AtomOf(lua_State* L, const char* bytes, size_t length) {
  const std::vector<std::string>& atoms = CoreOf(L)->atoms;
  const std::string_view name(bytes, length);
  const auto found = std::lower_bound(atoms.begin(), atoms.end(), name);
  if (found == atoms.end() || *found != name) return -1;
  return static_cast<int16_t>(found - atoms.begin());
}

}  // namespace tarvik::luau::detail

namespace tarvik::luau {

using detail::Access;
using detail::Core;

void VM::SetAtoms(std::vector<std::string> names) {
  Core& core = *core_owner_;
  if (core.atomsSet) throw detail::Misuse("luau: the atoms are set once");
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (names.size() > 32767) throw detail::Misuse("luau: more than 32767 atoms");
  core.atoms = std::move(names);
  core.atomsSet = true;
}

int VM::AtomCount() const { return static_cast<int>(core_owner_->atoms.size()); }

State::Atomic State::CheckStringAtom(int n) const {
  lua_State* L = Access::L(*this);
  size_t length = 0;
  int atom = -1;
  if (detail::Readable(L, n)) {
    if (const char* bytes = lua_tolstringatom(L, n, &length, &atom)) return {{bytes, length}, atom};
  }
  return {CheckStringView(n), -1};
}

UserDataClass State::NewUserDataClass(const Table& meta) const {
  if (core_->lastClassTag == detail::kLastClassTag) throw detail::Misuse("luau: too many userdata classes");
  lua_State* L = Access::L(*this);
  const int tag = ++core_->lastClassTag;
  detail::ReserveStack(L, 2);
  Push(meta);
  lua_pushvalue(L, -1);
  lua_setuserdatametatable(L, tag);
  // Only a host function can run in place of the metamethod call.
  auto hostField = [&](const char* name) {
    lua_rawgetfield(L, -1, name);
    const bool host = lua_tocfunction(L, -1) == &detail::CallHost;
    lua_pop(L, 1);
    return host;
  };
  const bool index = hostField("__index");
  const bool newIndex = hostField("__newindex");
  lua_pop(L, 1);
  lua_registeruserdatadirectaccess(L, tag, index ? detail::DirectIndex : nullptr,
                                   newIndex ? detail::DirectNewIndex : nullptr, nullptr);
  return UserDataClass{tag};
}

}  // namespace tarvik::luau
