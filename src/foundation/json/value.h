// A JSON value of any shape, as read or to be written: the generic side of the JSON codec, for
// callers that rewrite files they do not fully know (every untouched key survives) and for
// script values. Numbers are kept as their text, so a number that is only passed through never
// loses a digit. Object members keep the order they were read in; the writer puts them in
// ascending byte order of their keys (see Writer::WriteValue).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/error/error.h"

namespace tarvik::json {

struct Member;

class Value {
 public:
  enum class Kind : unsigned char { Null, Bool, Number, String, Array, Object };

  Value() = default;  // null
  static Value Bool(bool b);
  // A number from its JSON text, which the caller vouches for (as the reader does).
  static Value NumberText(std::string text);
  // A number in JSON's shortest form; NaN and infinities keep their names and fail when written.
  static Value Number(double d);
  static Value Integer(int64_t i);
  static Value String(std::string s);
  // (No default arguments: a default list here would need Member complete.)
  static Value Array();
  static Value Array(std::vector<Value> items);
  static Value Object();
  static Value Object(std::vector<Member> members);

  Kind GetKind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::Bool; }
  bool IsNumber() const { return kind_ == Kind::Number; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsObject() const { return kind_ == Kind::Object; }

  bool AsBool() const { return bool_; }
  // The number's text, or the string's content (empty for other kinds).
  const std::string& Text() const;
  // An array's items and an object's members (empty for other kinds).
  const std::vector<Value>& Items() const;
  const std::vector<Member>& Members() const;
  // The same, to change in place; meant for values of the matching kind.
  std::string& Text();
  std::vector<Value>& Items();
  std::vector<Member>& Members();

  // The last member with exactly this key, or null.
  const Value* Find(std::string_view key) const;
  Value* Find(std::string_view key);
  // Replaces every member with this key by one holding the value (appended when there was none).
  void Set(std::string_view key, Value value);

  // Where the value began in the text it was read from (lines and columns from 1, columns in
  // bytes); 0 for a value that was built, not read.
  uint32_t Line() const { return line_; }
  uint32_t Column() const { return column_; }
  // The value's bytes in the JSON text it was read from, when it was read from JSON.
  size_t SourceBegin() const { return begin_; }
  size_t SourceEnd() const { return end_; }
  bool HasSource() const { return end_ > begin_; }
  void SetPosition(uint32_t line, uint32_t column, size_t begin = 0, size_t end = 0) {
    line_ = line, column_ = column, begin_ = begin, end_ = end;
  }

  // A short description for messages: "null", "a string", "the number 3.5", "an object".
  std::string Describe() const;

  // Same shape and content; positions and member order do not count (later duplicates win).
  bool operator==(const Value& other) const;

 private:
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  uint32_t line_ = 0, column_ = 0;
  size_t begin_ = 0, end_ = 0;
  // One payload for the kinds that have one, to keep values small: a big file holds millions.
  std::variant<std::monostate, std::string, std::vector<Value>, std::vector<Member>> payload_;
};

struct Member {
  std::string Key;
  Value Val;
};

// An object's members in ascending byte order of their keys, the last of equal keys kept: the
// order in which generic objects are written.
std::vector<const Member*> SortedMembers(const Value& object);

}  // namespace tarvik::json
