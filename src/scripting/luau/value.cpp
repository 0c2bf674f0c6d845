/*
 * Gives script values their type, text form and numeric reading on the host side, without calling
 * the engine. A Value holds one of nine alternatives, and GetType and String each visit it with
 * one overload per alternative, so a new alternative needs handling in both. Tables, functions and
 * other objects take their identity from the shared reference record, and the same number serves
 * equality and the text form. AsNumber passes strings on to ParseNumber, which accepts the whole
 * text or gives 0.
 */
#include "scripting/luau/value.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "foundation/text/floats.h"
#include "scripting/luau/core.h"

namespace tarvik::luau {
namespace {

// Indexed by the engine's type number, so the order must follow the Type enum. "userdata" stands
// twice, for light userdata at 2 and full userdata at 8.
constexpr std::array<std::string_view, 11> kTypeNames = {"nil",      "boolean", "userdata", "number",
                                                         "vector",   "string",  "table",    "function",
                                                         "userdata", "thread",  "buffer"};

// Identity 0x1f2e of a table gives "table: 0x1f2e". A vector has identity 0, so all vectors print
// alike.
std::string identityText(std::string_view kind, uintptr_t identity) {
  return fmt::format("{}: {:#x}", kind, identity);
}

// Folds ASCII letters in text only, independent of the locale; lower must already be in lower
// case. The length test comes first, so "info" does not match "inf".
bool equalsFolded(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view TypeName(Type type) {
  const int n = static_cast<int>(type);
  // The range test comes before the lookup, so None, which is -1, gives "no value" instead of
  // indexing before the array.
  return n >= 0 && n < static_cast<int>(kTypeNames.size()) ? kTypeNames[n] : "no value";
}

uintptr_t Table::Identity() const { return ref_->identity; }
uintptr_t Function::Identity() const { return ref_->identity; }
uintptr_t Object::Identity() const { return ref_->identity; }
const std::any& UserData::Payload() const { return record_->payload; }
int UserData::Id() const { return record_->id; }

Type Value::GetType() const {
  struct Visit {
    Type operator()(std::monostate) const { return Type::Nil; }
    Type operator()(bool) const { return Type::Boolean; }
    Type operator()(double) const { return Type::Number; }
    Type operator()(const std::string&) const { return Type::String; }
    Type operator()(const Table&) const { return Type::Table; }
    Type operator()(const Function&) const { return Type::Function; }
    Type operator()(const UserData&) const { return Type::UserData; }
    // An Object covers several engine types, so its stored kind decides; a host UserData and a
    // Datum both count as userdata.
    Type operator()(const Object& o) const { return o.Kind(); }
    Type operator()(const Datum&) const { return Type::UserData; }
  };
  return std::visit(Visit{}, v_);
}

std::string Value::String() const {
  struct Visit {
    std::string operator()(std::monostate) const { return "nil"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(double d) const { return text::FormatLuau(d); }
    // Returned without quotes, so the string "nil" and a real nil have the same text.
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Table& t) const { return identityText("table", t.Identity()); }
    std::string operator()(const Function& f) const { return identityText("function", f.Identity()); }
    std::string operator()(const UserData& u) const { return fmt::format("userdata: {}", u.Id()); }
    std::string operator()(const Object& o) const { return identityText(TypeName(o.Kind()), o.Identity()); }
    std::string operator()(const Datum& d) const {
      return fmt::format("datum {} [{} {} {} {}]", d.Tag, text::G{d.V[0]}, text::G{d.V[1]}, text::G{d.V[2]},
                         text::G{d.V[3]});
    }
  };
  return std::visit(Visit{}, v_);
}

// Takes one sign off, settles the named values, picks decimal or hexadecimal, then lets from_chars
// read the rest. For "-0x1p4" the sign is noted, "0x" is removed, "1p4" reads as 16 in
// hexadecimal, and the result is -16.
double ParseNumber(std::string_view text) {
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equalsFolded(rest, "inf") || equalsFolded(rest, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  // The sign plays no part for NaN: "-nan" and "nan" give the same value.
  if (equalsFolded(rest, "nan")) return std::numeric_limits<double>::quiet_NaN();
  auto format = std::chars_format::general;
  // A bare "0x" is too short for this branch; it goes on as decimal, stops at the x and gives 0.
  if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    rest.remove_prefix(2);
    // Without a p exponent the text is refused: "0x10" gives 0, not 16.
    if (rest.find_first_of("pP") == std::string_view::npos) return 0;
    format = std::chars_format::hex;
  }
  // from_chars takes no sign of its own here, nor blanks; it reads "inf" and "nan(...)" too,
  // which only the branch above may accept.
  if (rest.empty()) return 0;
  // The unsigned cast matters because isdigit and isxdigit are undefined for negative char values.
  const auto first = static_cast<unsigned char>(rest.front());
  const bool digit = format == std::chars_format::hex ? std::isxdigit(first) : std::isdigit(first);
  // Also stops a second sign: from_chars would accept the minus left over in "+-5".
  if (!digit && first != '.') return 0;
  double value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, format);
  // Text left over after the number, as in "5 ", or a value out of range, as in "1e400", gives 0
  // and not a partial result.
  if (error != std::errc() || end != rest.data() + rest.size()) return 0;
  return sign * value;
}

double AsNumber(const Value& value) {
  if (const double* number = value.If<double>()) return *number;
  // The string "12" gives 12, while a boolean falls through to 0.
  if (const std::string* text = value.If<std::string>()) return ParseNumber(*text);
  return 0;
}

}  // namespace tarvik::luau
