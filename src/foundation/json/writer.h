// The JSON writer: compiled, value by value, with the layout and escaping fixed by its options
// (json.h lists the rules). Codecs of field types call it; so may code that writes JSON of its own
// shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/json/value.h"

namespace tarvik::json {

inline constexpr ErrorKind kUnsupported{"json: unsupported value"};

struct WriteOptions {
  int Indent = 0;             // spaces per level; 0 writes no white space at all
  bool FinalNewline = false;  // end the text with one line feed
  bool EscapeHtml = true;     // "<", ">", "&" as \u003c, \u003e, \u0026
  bool DurationText = false;  // text::Duration as "1m30s" rather than a count of nanoseconds
  bool FloatPoint = false;    // a float always with a point or an exponent: 1.0, -0.0
};

class Writer {
 public:
  explicit Writer(const WriteOptions& options);
  const WriteOptions& Options() const { return options_; }

  void Null();
  void Bool(bool b);
  void Int(int64_t i);
  void Uint(uint64_t u);
  void Double(double d);
  void Float(float f);
  void NumberText(std::string_view text);
  void String(std::string_view s);
  void Bytes(std::span<const std::byte> bytes);
  // A complete JSON text, written again in this writer's form (members in their own order).
  void RawJson(std::string_view json);
  // A generic value; object members in ascending byte order of their keys, the last of equal
  // keys winning.
  void WriteValue(const Value& value);

  void BeginObject();
  void Key(std::string_view key);
  void EndObject();
  void BeginArray();
  void EndArray();

  // Records a failure; the first one is what Finish returns.
  void Fail(Error error);
  Result<std::string> Finish();

 private:
  void beforeValue();
  void newline();
  void writeValue(const Value& value, bool sortKeys);

  WriteOptions options_;
  std::string out_;
  struct Level {
    bool object;
    size_t count;
  };
  std::vector<Level> levels_;
  bool afterKey_ = false;
  std::optional<Error> error_;
};

}  // namespace tarvik::json
