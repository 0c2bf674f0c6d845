#include "foundation/json/value.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/floats.h"

namespace tarvik::json {

namespace {

// The members in ascending key order, the last of equal keys kept.
std::vector<const Member*> sortedMembers(const std::vector<Member>& members) {
  std::vector<const Member*> sorted;
  sorted.reserve(members.size());
  for (const Member& m : members) sorted.push_back(&m);
  // Members lie in one vector, so their addresses keep the order they were read in.
  std::sort(sorted.begin(), sorted.end(),
            [](const Member* a, const Member* b) { return a->Key != b->Key ? a->Key < b->Key : a < b; });
  std::vector<const Member*> unique;
  for (size_t i = 0; i < sorted.size(); ++i)
    if (i + 1 == sorted.size() || sorted[i + 1]->Key != sorted[i]->Key) unique.push_back(sorted[i]);
  return unique;
}

}  // namespace

std::vector<const Member*> SortedMembers(const Value& object) { return sortedMembers(object.Members()); }

Value Value::Bool(bool b) {
  Value v;
  v.kind_ = Kind::Bool;
  v.bool_ = b;
  return v;
}

Value Value::NumberText(std::string text) {
  Value v;
  v.kind_ = Kind::Number;
  v.payload_ = std::move(text);
  return v;
}

Value Value::Number(double d) {
  if (std::isnan(d)) return NumberText("NaN");
  if (std::isinf(d)) return NumberText(d > 0 ? "+Inf" : "-Inf");
  return NumberText(*text::FormatJson(d));
}

Value Value::Integer(int64_t i) { return NumberText(std::to_string(i)); }

Value Value::String(std::string s) {
  Value v;
  v.kind_ = Kind::String;
  v.payload_ = std::move(s);
  return v;
}

Value Value::Array() { return Array(std::vector<Value>()); }
Value Value::Object() { return Object(std::vector<Member>()); }

Value Value::Array(std::vector<Value> items) {
  Value v;
  v.kind_ = Kind::Array;
  v.payload_ = std::move(items);
  return v;
}

Value Value::Object(std::vector<Member> members) {
  Value v;
  v.kind_ = Kind::Object;
  v.payload_ = std::move(members);
  return v;
}

namespace {

template <class T, class Variant>
const T& payloadOr(const Variant& payload) {
  static const T kEmpty{};
  const T* held = std::get_if<T>(&payload);
  return held != nullptr ? *held : kEmpty;
}

template <class T, class Variant>
T& payloadAs(Variant& payload) {
  if (!std::holds_alternative<T>(payload)) payload.template emplace<T>();
  return std::get<T>(payload);
}

}  // namespace

const std::string& Value::Text() const { return payloadOr<std::string>(payload_); }
const std::vector<Value>& Value::Items() const { return payloadOr<std::vector<Value>>(payload_); }
const std::vector<Member>& Value::Members() const { return payloadOr<std::vector<Member>>(payload_); }
std::string& Value::Text() { return payloadAs<std::string>(payload_); }
std::vector<Value>& Value::Items() { return payloadAs<std::vector<Value>>(payload_); }
std::vector<Member>& Value::Members() { return payloadAs<std::vector<Member>>(payload_); }

const Value* Value::Find(std::string_view key) const {
  const std::vector<Member>& members = Members();
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->Key == key) return &it->Val;
  return nullptr;
}

Value* Value::Find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Value*>(this)->Find(key));
}

void Value::Set(std::string_view key, Value value) {
  std::vector<Member>& members = Members();
  auto first = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.Key == key; });
  if (first == members.end()) {
    members.push_back(Member{std::string(key), std::move(value)});
    return;
  }
  first->Val = std::move(value);
  members.erase(std::remove_if(first + 1, members.end(), [&](const Member& m) { return m.Key == key; }),
                members.end());
}

std::string Value::Describe() const {
  switch (kind_) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return bool_ ? "true" : "false";
    case Kind::Number:
      return "the number " + Text();
    case Kind::String:
      return "a text";
    case Kind::Array:
      return "a list";
    case Kind::Object:
      return "an object";
  }
  return "a value";
}

bool Value::operator==(const Value& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Null:
      return true;
    case Kind::Bool:
      return bool_ == other.bool_;
    case Kind::Number:
    case Kind::String:
      return Text() == other.Text();
    case Kind::Array:
      return Items() == other.Items();
    case Kind::Object: {
      const auto a = sortedMembers(Members()), b = sortedMembers(other.Members());
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (a[i]->Key != b[i]->Key || !(a[i]->Val == b[i]->Val)) return false;
      return true;
    }
  }
  return false;
}

}  // namespace tarvik::json
