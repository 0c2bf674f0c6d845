// Moving values between host code and the engine's stack.
#include <algorithm>
#include <cstring>
#include <new>

#include <fmt/format.h>

#include <lualib.h>

#include "scripting/luau/core.h"

namespace tarvik::luau::detail {
namespace {}  // namespace

// Expects the weak userdata table on top of the stack and leaves the new userdata above it. The
// caller reserves three slots: the table, the userdata, and its metatable or the copy that
// lua_rawseti takes.
void PushNewUserData(Core& core, lua_State* L, const std::shared_ptr<UserDataRecord>& record) {
  void* memory = record->tag == kHostValueTag
                     ? lua_newuserdatatagged(L, sizeof(UserDataSlot), kHostValueTag)
                     : lua_newuserdatataggedwithmetatable(L, sizeof(UserDataSlot), record->tag);
  new (memory) UserDataSlot(record);
  ++core.liveUserData;
  // A record pushed again after a collection gets a fresh number, so an id names one script value,
  // not the record; 0 means not pushed yet.
  record->id = ++core.lastUserDataId;
  if (record->meta) {
    PushRef(core, L, Access::RefOf(*record->meta));
    lua_setmetatable(L, -2);
  }
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, record->id);
}

namespace {

// Pushes the userdata that already stands for the record while the engine still has it, so two
// pushes of one handle are rawequal; otherwise it makes a new one. The weak table is removed from
// beneath, which leaves one value.
void pushUserData(Core& core, lua_State* L, const std::shared_ptr<UserDataRecord>& record) {
  if (record->owner != &core) throw Misuse("luau: a userdata of another VM");
  ReserveStack(L, 3);
  lua_getref(L, core.weakUserData);
  if (record->id != 0) {
    lua_rawgeti(L, -1, record->id);
    // The entry may be gone after a collection, so the slot is compared with the record before it
    // is reused.
    const auto* slot = HostSlotAt(L, -1);
    if (slot && slot->get() == record.get()) {
      lua_remove(L, -2);
      return;
    }
    lua_pop(L, 1);
  }
  PushNewUserData(core, L, record);
  lua_remove(L, -2);
}

void pushDatum(Core& core, lua_State* L, const Datum& datum) {
  if (datum.Tag < kFirstDatumTag || datum.Tag > kLastDatumTag) {
    throw Misuse("luau: a datum's tag must be from 16 to 63");
  }
  // The variant that attaches a metatable is used for tags SetDatumMeta has registered; another
  // tag gets a bare userdata.
  void* memory = core.datumMetaSet.test(datum.Tag)
                     ? lua_newuserdatataggedwithmetatable(L, sizeof datum.V, datum.Tag)
                     : lua_newuserdatatagged(L, sizeof datum.V, datum.Tag);
  std::memcpy(memory, datum.V.data(), sizeof datum.V);
}

// Sorts by tag: a host value becomes a handle on its record, a datum a copy of its bytes, and a
// userdata of another tag an object held by reference.
Value userDataValue(Core& core, lua_State* L, int index) {
  const int tag = lua_userdatatag(L, index);
  if (IsHostValueTag(tag)) return Access::MakeUserData(*static_cast<UserDataSlot*>(lua_touserdata(L, index)));
  if (tag >= kFirstDatumTag && tag <= kLastDatumTag) {
    Datum datum{tag};
    std::memcpy(datum.V.data(), lua_touserdata(L, index), sizeof datum.V);
    return datum;
  }
  return Access::MakeObject(NewRef(core, L, index), Type::UserData);
}

}  // namespace

// With two values on the stack, 1, 2, -1 and -2 are inside while 0, 3 and -3 are not.
// Pseudo-indices count as inside, so a caller that moves slots must exclude them itself, as Remove
// does.
bool InStack(lua_State* L, int index) {
  if (lua_ispseudo(index)) return true;
  const int top = lua_gettop(L);
  return index != 0 && (index > 0 ? index <= top : -index <= top);
}

void ReserveStack(lua_State* L, int n) {
  if (!lua_checkstack(L, n)) throw Raised{"stack overflow"};
}

// Leaves the value where it is on the stack, since lua_ref only pins it in the registry. The
// address serves as identity, so separate references to one object can be matched; a vector has no
// address and gets 0.
std::shared_ptr<const Ref> NewRef(Core& core, lua_State* L, int index) {
  const auto identity = reinterpret_cast<uintptr_t>(lua_topointer(L, index));
  const int ref = lua_ref(L, index);
  ++core.refsHeld;
  return std::make_shared<const Ref>(core.shared_from_this(), ref, identity);
}

// A reference number has meaning only in the VM that issued it and could name an unrelated object
// in another, so a foreign one is refused. The caller has reserved the slot this takes.
void PushRef(Core& core, lua_State* L, const Ref& ref) {
  if (ref.core.get() != &core) throw Misuse("luau: a value of another VM");
  lua_getref(L, ref.ref);
}

void PushValue(Core& core, lua_State* L, const Value& value) {
  ReserveStack(L, 1);
  if (value.IsNil()) {
    lua_pushnil(L);
  } else if (const bool* b = value.If<bool>()) {
    lua_pushboolean(L, *b);
  } else if (const double* number = value.If<double>()) {
    lua_pushnumber(L, *number);
  } else if (const std::string* text = value.If<std::string>()) {
    lua_pushlstring(L, text->data(), text->size());
  } else if (const Table* table = value.If<Table>()) {
    PushRef(core, L, Access::RefOf(*table));
  } else if (const Function* function = value.If<Function>()) {
    PushRef(core, L, Access::RefOf(*function));
  } else if (const Object* object = value.If<Object>()) {
    PushRef(core, L, Access::RefOf(*object));
  } else if (const UserData* userData = value.If<UserData>()) {
    pushUserData(core, L, Access::RecordOf(*userData));
  } else if (const Datum* datum = value.If<Datum>()) {
    pushDatum(core, L, *datum);
  }
}

// Reads without popping. An index outside the stack gives nil just as a nil value does, so the
// result alone does not tell them apart.
Value ToValue(Core& core, lua_State* L, int index) {
  if (!InStack(L, index)) return {};
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
      return lua_tonumber(L, index);
    case LUA_TSTRING: {
      size_t length = 0;
      const char* bytes = lua_tolstring(L, index, &length);
      return std::string(bytes, length);
    }
    case LUA_TTABLE:
      return Access::MakeTable(NewRef(core, L, index));
    case LUA_TFUNCTION:
      return Access::MakeFunction(NewRef(core, L, index), lua_tocfunction(L, index) == &CallHost);
    case LUA_TUSERDATA:
      return userDataValue(core, L, index);
    case LUA_TLIGHTUSERDATA:
    case LUA_TVECTOR:
    case LUA_TTHREAD:
    case LUA_TBUFFER:
      // The cast relies on Type using the engine's own type numbers.
      return Access::MakeObject(NewRef(core, L, index), static_cast<Type>(lua_type(L, index)));
    default:
      return {};
  }
}

std::string ErrorText(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return {};
  // lua_tolstring turns a number into a string in its own slot, so it works on a copy and the
  // error value at index stays a number.
  lua_pushvalue(L, index);
  size_t length = 0;
  const char* bytes = lua_tolstring(L, -1, &length);
  std::string text(bytes, length);
  lua_pop(L, 1);
  return text;
}

// A table without __tostring gives "an error object (table)", and so does one whose __tostring
// fails or returns something other than a string. The call is protected, so a failing __tostring
// cannot replace the failure being reported.
std::string FailureText(Core& core, lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) return ErrorText(L, index);
  // The pushes below shift what a negative index means, so it is made absolute first.
  const int at = lua_absindex(L, index);
  if (lua_checkstack(L, 3) && luaL_getmetafield(L, at, "__tostring")) {
    lua_pushvalue(L, at);
    int status = 0;
    {
      ScriptScope scope(core, L);
      status = lua_pcall(L, 1, 1, 0);
    }
    std::string text;
    const bool given = status == LUA_OK && lua_type(L, -1) == LUA_TSTRING;
    if (given) text = ErrorText(L, -1);
    lua_pop(L, 1);
    if (given) return text;
  }
  return fmt::format("an error object ({})", lua_typename(L, lua_type(L, at)));
}

}  // namespace tarvik::luau::detail

namespace tarvik::luau {

using detail::Access;

int State::GetTop() const { return lua_gettop(Access::L(*this)); }

void State::SetTop(int n) const {
  lua_State* L = Access::L(*this);
  const int top = lua_gettop(L);
  if (n > top) detail::ReserveStack(L, n - top);
  // A negative n removes -n - 1 values. With two on the stack, -3 clears it and -4 would go past
  // the bottom, so that becomes 0.
  if (n < 0 && -n - 1 > top) n = 0;
  lua_settop(L, n);
}

void State::Remove(int index) const {
  lua_State* L = Access::L(*this);
  if (detail::InStack(L, index) && !lua_ispseudo(index)) lua_remove(L, index);
}

void State::Pop(int n) const { SetTop(-n - 1); }

void State::Push(const Value& value) const {
  core_->Release();
  detail::PushValue(*core_, Access::L(*this), value);
}

// Asks for no slot of its own: Return has called Reserve for its whole list beforehand.
void State::pushNumber(double number) const {
  core_->Release();
  lua_pushnumber(Access::L(*this), number);
}

// With LUA_MINSTACK at 20, a host call holding 18 values gets 2 more without asking, while 3 go
// through ReserveStack.
void State::Reserve(size_t n) const {
  lua_State* L = Access::L(*this);
  // The frame of a host call has its first LUA_MINSTACK slots from the start: a few results
  // need no asking, which costs more than the rest of a small host call.
  if (L == core_->hostCall && lua_gettop(L) + static_cast<int>(n) <= LUA_MINSTACK) return;
  detail::ReserveStack(L, static_cast<int>(n));
}

Value State::Get(int index) const { return detail::ToValue(*core_, Access::L(*this), index); }

Type State::TypeAt(int index) const {
  lua_State* L = Access::L(*this);
  return detail::Readable(L, index) ? static_cast<Type>(lua_type(L, index)) : Type::None;
}

bool State::ToBool(int index) const {
  lua_State* L = Access::L(*this);
  return detail::InStack(L, index) && lua_toboolean(L, index) != 0;
}

Table State::CreateTable(int arrayHint, int hashHint) const {
  core_->Release();
  lua_State* L = Access::L(*this);
  detail::ReserveStack(L, 1);
  lua_createtable(L, std::max(arrayHint, 0), std::max(hashHint, 0));
  // The reference is taken before the pop, since until then the stack slot alone keeps the table
  // alive.
  Table table = Access::MakeTable(detail::NewRef(*core_, L, -1));
  lua_pop(L, 1);
  return table;
}

Table State::NewRecord(std::span<const Field> fields, bool readOnly) const {
  core_->Release();
  lua_State* L = Access::L(*this);
  // The slots are for the table, a key and its value. A nil value leaves its field absent, and of
  // two fields with one key the later wins.
  detail::ReserveStack(L, 3);
  lua_createtable(L, 0, static_cast<int>(fields.size()));
  for (const auto& [key, value] : fields) {
    lua_pushlstring(L, key.data(), key.size());
    detail::PushValue(*core_, L, value);
    lua_rawset(L, -3);
  }
  // This waits until the fields are in, as lua_rawset refuses a read-only table.
  if (readOnly) lua_setreadonly(L, -1, true);
  Table table = Access::MakeTable(detail::NewRef(*core_, L, -1));
  lua_pop(L, 1);
  return table;
}

Table State::NewList(std::span<const Value> values) const {
  core_->Release();
  lua_State* L = Access::L(*this);
  detail::ReserveStack(L, 2);
  lua_createtable(L, static_cast<int>(values.size()), 0);
  int i = 0;
  for (const Value& value : values) {
    detail::PushValue(*core_, L, value);
    // The position advances for nil as well: in a list of 1, nil, 3 the last value still lands at
    // index 3.
    lua_rawseti(L, -2, ++i);
  }
  Table table = Access::MakeTable(detail::NewRef(*core_, L, -1));
  lua_pop(L, 1);
  return table;
}

void State::SetMetatable(const Value& value, const Value& mt) const {
  lua_State* L = Access::L(*this);
  const Table* table = mt.If<Table>();
  if (const UserData* userData = value.If<UserData>()) {
    detail::UserDataRecord& record = *Access::RecordOf(*userData);
    // The engine reaches the members of a class's values by tag, trusting its metatable.
    if (record.tag != detail::kHostValueTag)
      throw detail::Misuse("luau: a userdata of a class keeps its metatable");
    // The record outlives its script value, so the metatable is kept here and PushNewUserData sets
    // it again on the next userdata.
    record.meta = table ? std::optional<Table>(*table) : std::nullopt;
  }
  Push(value);
  if (table) {
    Push(*table);
  } else {
    lua_pushnil(L);
  }
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

Value State::GetMetatable(const Value& value) const {
  lua_State* L = Access::L(*this);
  Push(value);
  detail::ReserveStack(L, 1);
  // lua_getmetatable pushes nothing when there is no metatable, so this path pops the value alone
  // and the other pops both.
  if (!lua_getmetatable(L, -1)) {
    lua_pop(L, 1);
    return {};
  }
  Value mt = Get(-1);
  lua_pop(L, 2);
  return mt;
}

Table State::Globals() const {
  core_->Release();
  lua_State* L = Access::L(*this);
  detail::ReserveStack(L, 1);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  Table table = Access::MakeTable(detail::NewRef(*core_, L, -1));
  lua_pop(L, 1);
  return table;
}

UserData State::NewUserData(std::any payload, UserDataClass cls) const {
  core_->Release();
  lua_State* L = Access::L(*this);
  if (cls.Tag != 0 && (cls.Tag < detail::kFirstClassTag || cls.Tag > core_->lastClassTag)) {
    throw detail::Misuse("luau: a userdata class of another VM");
  }
  auto record = std::make_shared<detail::UserDataRecord>();
  record->owner = core_;
  record->payload = std::move(payload);
  if (cls.Tag != 0) record->tag = cls.Tag;
  detail::ReserveStack(L, 3);
  lua_getref(L, core_->weakUserData);
  detail::PushNewUserData(*core_, L, record);
  // The engine may collect the userdata from here on. The record lives on in the returned handle,
  // and the next push makes another userdata for it.
  lua_pop(L, 2);
  return Access::MakeUserData(std::move(record));
}

Result<void> State::SetDatumMeta(int tag, const Table& meta) const {
  // The range is checked first, so the set is not asked about a tag outside it.
  if (tag < detail::kFirstDatumTag || tag > detail::kLastDatumTag || core_->datumMetaSet.test(tag)) {
    return Fail("luau: a datum's tag must be from 16 to 63, and its metatable is set once");
  }
  lua_State* L = Access::L(*this);
  Push(meta);
  // This call takes the table off the stack, so no pop follows.
  lua_setuserdatametatable(L, tag);
  core_->datumMetaSet.set(tag);
  return {};
}

// The map holds a handle on the table, so it stays alive and a later request for the name gets the
// same one.
Table State::NewTypeMetatable(std::string_view name) const {
  if (auto found = core_->typeMetas.find(name); found != core_->typeMetas.end()) return found->second;
  Table table = NewTable();
  core_->typeMetas.emplace(std::string(name), table);
  return table;
}

Value State::GetTypeMetatable(std::string_view name) const {
  auto found = core_->typeMetas.find(name);
  return found == core_->typeMetas.end() ? Value() : Value(found->second);
}

}  // namespace tarvik::luau
