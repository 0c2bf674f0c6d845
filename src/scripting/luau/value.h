// Script values as host code sees them. Plain values (nil, booleans, numbers, strings) are
// copied out of the engine; tables, functions and the engine's other objects are handles that
// keep the engine value alive through a registry reference, given back when the last copy of
// the handle goes. Host values handed to scripts are UserData; small records of four numbers
// kept inside the engine are Datums.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarvik::luau {

namespace detail {
struct Access;
struct Core;
struct Ref;
struct UserDataRecord;
}  // namespace detail

class State;

// The engine's type numbers. None is an absent slot.
enum class Type : int {
  None = -1,
  Nil = 0,
  Boolean = 1,
  LightUserData = 2,
  Number = 3,
  Vector = 4,
  String = 5,
  Table = 6,
  Function = 7,
  UserData = 8,
  Thread = 9,
  Buffer = 10,
};

// "nil", "boolean", "userdata" (both kinds), "number", "vector", "string", "table",
// "function", "thread", "buffer"; "no value" for anything else.
std::string_view TypeName(Type type);

class Value;

// A handle on an engine table. Operations are raw: no metamethod runs, and writes that the
// engine would refuse (a read-only table, a nil or NaN key) are dropped without a report. On a
// closed VM reads give nil and writes do nothing.
class Table {
 public:
  void RawSetString(std::string_view key, const Value& value) const;
  Value RawGetString(std::string_view key) const;
  void RawSetInt(int index, const Value& value) const;
  Value RawGetInt(int index) const;
  void RawSet(const Value& key, const Value& value) const;
  Value RawGet(const Value& key) const;
  int Len() const;
  void Append(const Value& value) const;
  // Walks the pairs in the engine's order. The callback may fail (throw); the stack is left as
  // it was either way.
  void ForEach(const std::function<void(const Value& key, const Value& value)>& each) const;
  // The pair after key (nil: the first); both nil at the end or when key is not in the table.
  // It looks for key from the start: ForEach is the way to walk a whole table.
  std::pair<Value, Value> Next(const Value& key) const;
  void SetReadOnly(bool readOnly) const;
  bool ReadOnly() const;
  // Marks the table as a safe environment for the engine's fast global access.
  void SetSafeEnv(bool safe) const;

  uintptr_t Identity() const;
  friend bool operator==(const Table& a, const Table& b) { return a.Identity() == b.Identity(); }

 private:
  friend struct detail::Access;
  explicit Table(std::shared_ptr<const detail::Ref> ref) : ref_(std::move(ref)) {}
  std::shared_ptr<const detail::Ref> ref_;
};

// A handle on an engine function, a script's or a host function's.
class Function {
 public:
  bool IsHost() const { return host_; }
  uintptr_t Identity() const;
  friend bool operator==(const Function& a, const Function& b) { return a.Identity() == b.Identity(); }

 private:
  friend struct detail::Access;
  Function(std::shared_ptr<const detail::Ref> ref, bool host) : ref_(std::move(ref)), host_(host) {}
  std::shared_ptr<const detail::Ref> ref_;
  bool host_ = false;
};

// A handle on any other engine value: a light userdata, a vector, a userdata that is neither a
// host value nor a datum, a thread or a buffer.
class Object {
 public:
  Type Kind() const { return kind_; }
  uintptr_t Identity() const;  // 0 for a vector, which is a plain value
  friend bool operator==(const Object& a, const Object& b) {
    return a.kind_ == b.kind_ && a.Identity() == b.Identity() && a.Identity() != 0;
  }

 private:
  friend struct detail::Access;
  Object(std::shared_ptr<const detail::Ref> ref, Type kind) : ref_(std::move(ref)), kind_(kind) {}
  std::shared_ptr<const detail::Ref> ref_;
  Type kind_ = Type::Nil;
};

// A host value handed to scripts. While the engine keeps its userdata alive, every push gives
// scripts that same userdata; once the engine has collected it, the next push makes a new one
// under a new number (its text "userdata: N" counts per engine from 1) with the same metatable.
class UserData {
 public:
  // The host value it carries.
  const std::any& Payload() const;
  template <class T>
  T* As() const {
    return std::any_cast<T>(const_cast<std::any*>(&Payload()));
  }
  int Id() const;  // the number of its current engine userdata
  friend bool operator==(const UserData& a, const UserData& b) { return a.record_ == b.record_; }

 private:
  friend struct detail::Access;
  friend class WeakUserData;
  explicit UserData(std::shared_ptr<detail::UserDataRecord> record) : record_(std::move(record)) {}
  std::shared_ptr<detail::UserDataRecord> record_;
};

// A userdata that host code follows without keeping it: it lives while the engine keeps the
// userdata (or another handle holds it), and Lock gives it back until then. A host value that
// refers to its own handle holds it this way to leave the cycle to the engine's collector.
class WeakUserData {
 public:
  WeakUserData() = default;
  explicit WeakUserData(const UserData& u) : record_(u.record_) {}
  std::optional<UserData> Lock() const {
    if (auto record = record_.lock()) return UserData(std::move(record));
    return std::nullopt;
  }

 private:
  std::weak_ptr<detail::UserDataRecord> record_;
};

// A small record of four numbers kept inside the engine as a userdata of tag 16 to 63, each tag
// with one metatable. Two pushes of equal datums are two engine values.
struct Datum {
  int Tag = 0;
  std::array<double, 4> V{};
  friend bool operator==(const Datum&, const Datum&) = default;
};

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  template <class N>
    requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
  Value(N n) : v_(static_cast<double>(n)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Table t) : v_(std::move(t)) {}
  Value(Function f) : v_(std::move(f)) {}
  Value(UserData u) : v_(std::move(u)) {}
  Value(Object o) : v_(std::move(o)) {}
  Value(Datum d) : v_(d) {}

  Type GetType() const;
  // The text form: "nil", "true", the number's text (text::FormatLuau), the string itself, "table: 0x1f2e",
  // "function: 0x..", "userdata: 3", "thread: 0x..", "datum 22 [1 3 1 0]". Metamethods play no part.
  std::string String() const;

  bool IsNil() const { return std::holds_alternative<std::monostate>(v_); }
  // The held value when it is of that kind (bool, double, std::string, Table, Function,
  // UserData, Object, Datum), else null. On a temporary it is a copy, so that no pointer into
  // a value that is about to go can be kept.
  template <class T>
  const T* If() const& {
    return std::get_if<T>(&v_);
  }
  template <class T>
  std::optional<T> If() && {
    if (T* held = std::get_if<T>(&v_)) return std::move(*held);
    return std::nullopt;
  }

  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  std::variant<std::monostate, bool, double, std::string, Table, Function, UserData, Object, Datum> v_;
};

// A value read as a number (AsNumber), and a string so read (ParseNumber): the decimal form with optional
// sign, fraction and exponent, the hexadecimal form with a 0x prefix and a p exponent, inf, infinity and nan
// in any case; no blanks around it. Anything else, and a value outside the double range, gives 0. A Number
// gives itself; any other value 0.
double AsNumber(const Value& value);
double ParseNumber(std::string_view text);

}  // namespace tarvik::luau
