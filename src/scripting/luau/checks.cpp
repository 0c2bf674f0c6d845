// The argument checks of host functions and the script errors they raise.
#include <cmath>

#include <fmt/format.h>

#include "scripting/luau/core.h"

namespace tarvik::luau {

using detail::Access;

// Gives "main:3: " ready to put before a message, or an empty string when the level has no known
// line.
std::string State::Where(int level) const {
  lua_Debug ar;
  if (lua_getinfo(Access::L(*this), level, "sl", &ar) && ar.currentline > 0) {
    return fmt::format("{}:{}: ", ar.short_src, ar.currentline);
  }
  return {};
}

// Thrown as a C++ exception, so the checks that end in it never return to their caller.
void State::raise(std::string text) const { throw detail::Raised{std::move(text)}; }

void State::ArgError(int n, std::string_view text) const { RaiseError("bad argument #{} ({})", n, text); }

void State::TypeError(int n, Type want) const {
  ArgError(n, fmt::format("{} expected, got {}", TypeName(want), TypeName(TypeAt(n))));
}

Value State::CheckAny(int n) const {
  // Only a missing argument fails here; an explicit nil is passed on.
  if (n > GetTop()) ArgError(n, "value expected");
  return Get(n);
}

double State::CheckNumber(int n) const {
  lua_State* L = Access::L(*this);
  switch (TypeAt(n)) {
    case Type::Number:
      return lua_tonumber(L, n);
    case Type::String: {
      size_t length = 0;
      const char* bytes = lua_tolstring(L, n, &length);
      const std::string_view text(bytes, length);
      const double number = ParseNumber(text);
      // A parsed 0 counts only when the text is exactly "0"; other text that parses to 0 goes on
      // to the type error.
      if (number != 0 || std::isnan(number) || text == "0") return number;
      break;
    }
    default:
      break;
  }
  TypeError(n, Type::Number);
}

int64_t State::CheckInt(int n) const {
  constexpr double kLimit = 9007199254740992.0;  // 2^53
  const double number = CheckNumber(n);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. Checking
  // before the cast keeps the conversion defined; both limits are allowed, and -2.7 becomes -2.
  if (!(number >= -kLimit && number <= kLimit)) ArgError(n, "number out of range");
  return static_cast<int64_t>(std::trunc(number));
}

// Returns a copy the caller owns, unlike CheckStringView.
std::string State::CheckString(int n) const {
  const Type type = TypeAt(n);
  if (type != Type::String && type != Type::Number) TypeError(n, Type::String);
  return detail::ErrorText(Access::L(*this), n);
}

std::string_view State::CheckStringView(int n) const {
  // One look at the slot: the engine gives no bytes for anything but a string or a number.
  lua_State* L = Access::L(*this);
  size_t length = 0;
  // For a number the engine converts the stack slot itself, so 12 is the string "12" afterwards.
  // The view points into the engine's string and must not outlive it.
  const char* bytes = detail::InStack(L, n) ? lua_tolstring(L, n, &length) : nullptr;
  if (!bytes) TypeError(n, Type::String);
  return {bytes, length};
}

// Never raises and never converts: the string "5" gives nullopt here, while CheckNumber would try
// to parse it.
std::optional<double> State::NumberIf(int n) const {
  lua_State* L = Access::L(*this);
  if (!detail::Readable(L, n) || lua_type(L, n) != LUA_TNUMBER) return std::nullopt;
  return lua_tonumber(L, n);
}

bool State::CheckBool(int n) const {
  // Takes real booleans only; nil and other values are not read as true or false.
  if (TypeAt(n) != Type::Boolean) TypeError(n, Type::Boolean);
  return lua_toboolean(Access::L(*this), n) != 0;
}

Table State::CheckTable(int n) const {
  if (TypeAt(n) != Type::Table) TypeError(n, Type::Table);
  // The type check above is what lets the result of If be dereferenced unchecked.
  return *Get(n).If<Table>();
}

Function State::CheckFunction(int n) const {
  if (TypeAt(n) != Type::Function) TypeError(n, Type::Function);
  return *Get(n).If<Function>();
}

UserData State::CheckUserData(int n) const {
  lua_State* L = Access::L(*this);
  if (detail::InStack(L, n)) {
    if (const auto* slot = detail::HostSlotAt(L, n)) {
      return Access::MakeUserData(*slot);
    }
  }
  TypeError(n, Type::UserData);
}

// Answers null where CheckUserData would raise. The pointer leads into the record the slot holds,
// so it must not be kept beyond that record's life.
std::any* State::payloadAt(int n) const {
  lua_State* L = Access::L(*this);
  if (!detail::Readable(L, n)) return nullptr;
  auto* slot = detail::HostSlotAt(L, n);
  return slot ? &(*slot)->payload : nullptr;
}

Datum State::CheckDatum(int n, int tag, std::string_view name) const {
  lua_State* L = Access::L(*this);
  // The stack test comes first because the later calls read the slot. The range test stops a tag
  // outside the datum range, such as a class's, from matching.
  if (detail::InStack(L, n) && lua_type(L, n) == LUA_TUSERDATA && lua_userdatatag(L, n) == tag &&
      tag >= detail::kFirstDatumTag && tag <= detail::kLastDatumTag) {
    return *Get(n).If<Datum>();
  }
  ArgError(n, fmt::format("{} expected", name));
}

double State::OptNumber(int n, double fallback) const {
  // Relies on the order of Type: Nil and whatever sorts before it take the fallback. A present
  // value of the wrong type still raises.
  return TypeAt(n) > Type::Nil ? CheckNumber(n) : fallback;
}
int64_t State::OptInt(int n, int64_t fallback) const {
  return TypeAt(n) > Type::Nil ? CheckInt(n) : fallback;
}
std::string State::OptString(int n, std::string_view fallback) const {
  return TypeAt(n) > Type::Nil ? CheckString(n) : std::string(fallback);
}
bool State::OptBool(int n, bool fallback) const { return TypeAt(n) > Type::Nil ? CheckBool(n) : fallback; }
std::optional<Table> State::OptTable(int n) const {
  // With no fallback to give, absence shows as nullopt.
  if (TypeAt(n) > Type::Nil) return CheckTable(n);
  return std::nullopt;
}

}  // namespace tarvik::luau
