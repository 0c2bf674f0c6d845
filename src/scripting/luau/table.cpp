// Raw table operations on handles. They run on whatever engine thread is running (the innermost
// host call's, or the main one), call no metamethod, and drop writes the engine would refuse.
#include <cmath>

#include "scripting/luau/core.h"

namespace tarvik::luau {
namespace {

// Pushes the table for one operation and pops it (and anything above it) afterwards.
class OnStack {
 public:
  // L_ stays null when the engine is closed or in the middle of collecting; operations test for
  // that and give their empty result, and the destructor then touches nothing. core_ must stay
  // declared before L_, whose initialiser reads it.
  explicit OnStack(const detail::Ref& ref)
      : core_(*ref.core), L_(core_.main && !core_.collecting ? core_.Active() : nullptr) {
    if (!L_) return;
    core_.Release();
    // Next needs the most: the table, the key it looks for, and one slot's key and value make
    // four. An operation that pushes more has to raise this number.
    detail::ReserveStack(L_, 4);
    height_ = lua_gettop(L_);
    detail::PushRef(core_, L_, ref);
  }
  ~OnStack() {
    // Cutting back to the height from before the push lets a method return early, or a callback
    // throw, with values still on the stack.
    if (L_) lua_settop(L_, height_);
  }
  OnStack(const OnStack&) = delete;
  OnStack& operator=(const OnStack&) = delete;

  explicit operator bool() const { return L_ != nullptr; }
  lua_State* L() const { return L_; }
  detail::Core& Core() const { return core_; }
  int Index() const { return height_ + 1; }
  bool Writable() const { return !lua_getreadonly(L_, Index()); }

 private:
  detail::Core& core_;
  lua_State* L_;
  int height_ = 0;
};

// The engine raises an error when a nil or NaN key is written, so RawSet asks this once the key is
// pushed. The type is tested first because lua_tonumber would also read numeric strings.
bool usableKey(lua_State* L, int index) {
  const int type = lua_type(L, index);
  return type != LUA_TNIL && !(type == LUA_TNUMBER && std::isnan(lua_tonumber(L, index)));
}

}  // namespace

void Table::RawSetString(std::string_view key, const Value& value) const {
  OnStack t(*ref_);
  // Tested before the write because lua_rawset raises a script error on a read-only table.
  if (!t || !t.Writable()) return;
  lua_pushlstring(t.L(), key.data(), key.size());
  detail::PushValue(t.Core(), t.L(), value);
  lua_rawset(t.L(), t.Index());
}

Value Table::RawGetString(std::string_view key) const {
  OnStack t(*ref_);
  if (!t) return {};
  lua_pushlstring(t.L(), key.data(), key.size());
  lua_rawget(t.L(), t.Index());
  return detail::ToValue(t.Core(), t.L(), -1);
}

void Table::RawSetInt(int index, const Value& value) const {
  OnStack t(*ref_);
  if (!t || !t.Writable()) return;
  detail::PushValue(t.Core(), t.L(), value);
  lua_rawseti(t.L(), t.Index(), index);
}

Value Table::RawGetInt(int index) const {
  OnStack t(*ref_);
  if (!t) return {};
  lua_rawgeti(t.L(), t.Index(), index);
  return detail::ToValue(t.Core(), t.L(), -1);
}

void Table::RawSet(const Value& key, const Value& value) const {
  // A string can be neither nil nor NaN, so this path needs no key test.
  if (const std::string* text = key.If<std::string>()) return RawSetString(*text, value);
  OnStack t(*ref_);
  if (!t || !t.Writable()) return;
  detail::PushValue(t.Core(), t.L(), key);
  if (!usableKey(t.L(), -1)) return;
  detail::PushValue(t.Core(), t.L(), value);
  lua_rawset(t.L(), t.Index());
}

Value Table::RawGet(const Value& key) const {
  if (const std::string* text = key.If<std::string>()) return RawGetString(*text);
  OnStack t(*ref_);
  if (!t) return {};
  detail::PushValue(t.Core(), t.L(), key);
  // No usableKey test here: a raw read under nil or NaN finds nothing and gives nil.
  lua_rawget(t.L(), t.Index());
  return detail::ToValue(t.Core(), t.L(), -1);
}

int Table::Len() const {
  OnStack t(*ref_);
  return t ? lua_objlen(t.L(), t.Index()) : 0;
}

// With a length of 3 the value goes to index 4. On a closed engine Len gives 0 and RawSetInt then
// drops the write.
void Table::Append(const Value& value) const { RawSetInt(Len() + 1, value); }

void Table::ForEach(const std::function<void(const Value& key, const Value& value)>& each) const {
  OnStack t(*ref_);
  if (!t) return;
  // An index into the table's own slots, so that the callback may change the table freely.
  for (int iter = 0; (iter = lua_rawiter(t.L(), t.Index(), iter)) >= 0;) {
    // Key and value become host values before their slots are popped, so the callback starts with
    // the table on top and the stack does not grow with the number of pairs.
    const Value key = detail::ToValue(t.Core(), t.L(), -2);
    const Value value = detail::ToValue(t.Core(), t.L(), -1);
    lua_settop(t.L(), t.Index());
    each(key, value);
  }
}

std::pair<Value, Value> Table::Next(const Value& key) const {
  OnStack t(*ref_);
  if (!t) return {};
  // The walk is by slot index: find the key's slot, then the next filled one.
  int iter = 0;
  // A nil key leaves iter at 0, so the last step finds the first filled slot.
  if (!key.IsNil()) {
    detail::PushValue(t.Core(), t.L(), key);
    const int keyIndex = lua_gettop(t.L());
    for (;;) {
      iter = lua_rawiter(t.L(), t.Index(), iter);
      // The slots ran out without a match. A NaN key ends here too, since it equals nothing.
      if (iter < 0) return {};
      const bool same = lua_rawequal(t.L(), -2, keyIndex);
      // Drops the pair just compared but keeps the sought key in place for the next round.
      lua_settop(t.L(), keyIndex);
      if (same) break;
    }
  }
  // iter already stands past the matched slot, so this call goes on to the following filled one.
  if (lua_rawiter(t.L(), t.Index(), iter) < 0) return {};
  return {detail::ToValue(t.Core(), t.L(), -2), detail::ToValue(t.Core(), t.L(), -1)};
}

void Table::SetReadOnly(bool readOnly) const {
  OnStack t(*ref_);
  // Writable is not asked here: a read-only table must still accept this call, or it could not be
  // unlocked again.
  if (t) lua_setreadonly(t.L(), t.Index(), readOnly);
}

bool Table::ReadOnly() const {
  OnStack t(*ref_);
  return t && lua_getreadonly(t.L(), t.Index());
}

void Table::SetSafeEnv(bool safe) const {
  OnStack t(*ref_);
  if (t) lua_setsafeenv(t.L(), t.Index(), safe);
}

}  // namespace tarvik::luau
