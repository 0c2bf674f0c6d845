// The reading side of the field codecs: typed reads of parsed values, each failing with the
// value's line and column and the path of the field being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/json/value.h"
#include "foundation/text/times.h"

namespace tarvik::json {

inline constexpr ErrorKind kSyntax{"json: syntax error"};
inline constexpr ErrorKind kType{"json: wrong type"};
inline constexpr ErrorKind kUnknownKey{"json: unknown key"};
inline constexpr ErrorKind kMissingKey{"json: missing key"};
inline constexpr ErrorKind kTooDeep{"json: nested too deep"};
inline constexpr ErrorKind kTooLarge{"json: too large"};

// Carried by a syntax error (err.Find<SyntaxAt>()): the byte of the text where reading stopped,
// for callers that count lines their own way.
struct SyntaxAt {
  size_t Offset = 0;
};

struct ReadOptions {
  bool Strict = false;         // a key that matches no field is an error
  bool AllowTrailing = false;  // read the first value and ignore what follows it
  bool ExactKeys = false;      // keys match field names only as written, never in another case
  int MaxDepth = 1000;         // arrays and objects nested deeper fail
  // Bytes the parsed values may take (each value's record and each member's, counted before it
  // is made, and the bytes of every text, counted as soon as it is read); 0 is no limit. A text of a few
  // bytes per value decodes to tens of bytes per value, so this, not the text's length, bounds what a
  // document costs.
  uint64_t MaxDecoded = 0;
};

struct FieldDesc;

class Reader {
 public:
  // `source` is the JSON text the values were parsed from (empty when there is none, as for
  // TOML); `format` starts every message ("json", "toml").
  Reader(const ReadOptions& options, std::string_view source, std::string_view format);

  const ReadOptions& Options() const { return options_; }

  // The path of the value being read, for messages. Keys are kept as views, so they must outlive
  // the reading (field names and the parsed value's keys do); the text is made only on failure.
  void Push(std::string_view key);
  void PushIndex(size_t index);
  void Pop();

  // "json: line 3, column 12: servers[1].port: message", of a kind.
  Error Fail(const ErrorKind& kind, const Value& at, std::string_view message) const;
  Error WrongType(const Value& at, std::string_view want) const;

  Result<bool> Bool(const Value& v);
  Result<int64_t> Int(const Value& v, int64_t min, int64_t max);
  Result<uint64_t> Uint(const Value& v, uint64_t max);
  Result<double> Double(const Value& v);
  Result<float> Float(const Value& v);
  Result<void> String(const Value& v, std::string& into);
  Result<void> Bytes(const Value& v, fields::Bytes& into);
  Result<void> Time(const Value& v, text::Time& into);
  // An integer count of nanoseconds, or a duration text ("1m30s").
  Result<void> Duration(const Value& v, text::Duration& into);
  Result<void> NumberText(const Value& v, std::string& into);
  Result<void> RawJson(const Value& v, std::string& into);
  Result<std::string_view> EnumName(const Value& v);
  // An object key read as an integer of a map.
  Result<int64_t> IntKey(const Value& at, std::string_view key, int64_t min, int64_t max);
  Result<uint64_t> UintKey(const Value& at, std::string_view key, uint64_t max);
  Result<void> Expect(const Value& v, Value::Kind kind);

  Result<void> ReadRecord(const Value& v, void* record, std::span<const FieldDesc> fields);

 private:
  std::string path() const;

  ReadOptions options_;
  std::string_view source_;
  std::string_view format_;
  struct Step {
    std::string_view key;
    size_t index;
    bool isIndex;
  };
  std::vector<Step> path_;
};

}  // namespace tarvik::json
