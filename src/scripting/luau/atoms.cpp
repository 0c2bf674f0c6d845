// Atoms and userdata classes. The engine gives each string that names a member a small number,
// once, when the string is first asked for it; a class of host values with one metatable lets
// the engine call that metatable's host functions in place for a constant member name that has
// an atom, without the metamethod call and without looking the name up again.
#include <algorithm>

#include "scripting/luau/core.h"

namespace tarvik::luau::detail {

int16_t AtomOf(lua_State* L, const char* bytes, size_t length) noexcept {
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

State::StringAtom State::CheckStringAtom(int n) const {
  lua_State* L = Access::L(*this);
  size_t length = 0;
  int atom = -1;
  if (detail::Readable(L, n)) {
    if (const char* bytes = lua_tolstringatom(L, n, &length, &atom)) return {{bytes, length}, atom};
  }
  return {CheckStringView(n), -1};
}

UserDataClass State::NewUserDataClass(const Table& meta, MemberAccess access) const {
  if (core_->lastClassTag == detail::kLastClassTag) throw detail::Misuse("luau: too many userdata classes");
  const int tag = ++core_->lastClassTag;
  auto cls = std::make_shared<detail::ClassRecord>(detail::ClassRecord{std::move(access), "", ""});
  cls->indexName = cls->access.TypeName + ".__index";
  cls->newIndexName = cls->access.TypeName + ".__newindex";
  core_->classes[static_cast<size_t>(tag - detail::kFirstClassTag)] = cls;

  // The metamethods, for names without atoms and for computed names.
  auto member = [cls, tag](bool write) {
    return [cls, tag, write](State& s) {
      auto* slot = static_cast<detail::UserDataSlot*>(lua_touserdatatagged(Access::L(s), 1, tag));
      if (!slot) s.ArgError(1, cls->access.TypeName + " expected");
      const auto [name, atom] = s.CheckStringAtom(2);
      return (write ? cls->access.NewIndex : cls->access.Index)(s, (*slot)->payload, name, atom);
    };
  };
  if (cls->access.Index) meta.RawSetString("__index", NewNamedFunction(cls->indexName, member(false)));
  if (cls->access.NewIndex) {
    meta.RawSetString("__newindex", NewNamedFunction(cls->newIndexName, member(true)));
  }
  meta.SetReadOnly(true);

  lua_State* L = Access::L(*this);
  detail::ReserveStack(L, 1);
  Push(meta);
  lua_setuserdatametatable(L, tag);
  lua_registeruserdatadirectaccess(L, tag, cls->access.Index ? detail::DirectIndex : nullptr,
                                   cls->access.NewIndex ? detail::DirectNewIndex : nullptr, nullptr);
  return UserDataClass{tag};
}

}  // namespace tarvik::luau
