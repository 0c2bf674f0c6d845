// TOML for records that list their fields: the same field list and field types as JSON
// (foundation/json), read through the same reader, so a record needs nothing more to be read
// from a TOML file.
//
//   TRY(Shape shape, toml::Decode<Shape>(text).transform_error(Wrap("shared/world.toml")));
//
// Reading:
//   - strict by default: a key that matches no field is an error, as is a value of the wrong
//     type (ReadOptions{.Strict = false} skips unknown keys);
//   - keys match field names exactly, or else in any case (simple folding), as in JSON, so that
//     files written for readers that ignored case still load; an exact match always wins;
//   - a key left out leaves its field as it was (Decode starts from a value-initialised record);
//   - integers fill integer and float fields; a float (3.0 too) fails an integer field, and an
//     integer outside the field's range fails;
//   - a date-time fills a text::Time field (an offset date-time keeps its offset; a local one
//     reads as UTC); texts fill texts, byte strings (base64) and named enums; text::Duration
//     reads from a duration text ("1m30s") or an integer count of nanoseconds;
//   - errors carry the line and column: "toml: line 3, column 7: view: want an integer, got a text",
//     and are of the JSON reader's kinds (json::kType, json::kUnknownKey, json::kMissingKey), or
//     of kSyntax when the text is not TOML.
//
// Writing (Encode): tables in field order, the scalars and lists of a table first, then its
// nested tables as [a.b] and lists of records as [[a.b]]; absent optionals are left out (TOML has
// no null), and the field flags omit as in JSON. A float field is always written as a TOML float
// (2.0, -0.0), so it reads back as the same float and never as an integer. Times are written as RFC 3339
// texts and durations as duration texts ("1m30s"), which read back as times and durations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/json/codec.h"
#include "foundation/json/reader.h"
#include "foundation/json/value.h"

namespace tarvik::toml {

inline constexpr ErrorKind kSyntax{"toml: syntax error"};
// A document whose values would take more than the limit once parsed (json::kTooLarge).
using json::kTooLarge;

// What the values of one document may take once parsed, unless a reader says otherwise: the
// whole document is built before any of it can be looked at, at a few hundred bytes a value, so
// a dense text of a few megabytes ("a = [0,0,0,...]") would otherwise take gigabytes.
inline constexpr uint64_t kMaxDecoded = uint64_t{64} << 20;

// Carried by a syntax error (err.Find<SyntaxAt>()): where the reader stopped and its own words,
// for callers that word the message themselves.
struct SyntaxAt {
  int64_t Line = 0;
  int64_t Column = 0;
  std::string Message;
};

struct ReadOptions {
  bool Strict = true;                 // a key that matches no field is an error
  uint64_t MaxDecoded = kMaxDecoded;  // bytes the parsed values may take (see Parse)
};

// A whole TOML document as a generic value: tables become objects, integers number text,
// floats number text with a point or an exponent (or NaN, +Inf, -Inf), date-times their RFC 3339
// text. The values are priced from the text before any is made: when they may take more than
// `maxDecoded` bytes, the document fails with kTooLarge and nothing is built.
Result<json::Value> Parse(std::string_view text, uint64_t maxDecoded = kMaxDecoded);
// A generic object as a TOML document (see Writing above).
Result<std::string> Write(const json::Value& document);

namespace detail {
json::ReadOptions readOptions(const ReadOptions& options);
Result<json::Value> toValue(const std::string& encodedJson);
}  // namespace detail

template <class T>
Result<void> DecodeInto(std::string_view text, T& into, const ReadOptions& options = {}) {
  TRY(const json::Value root, Parse(text, options.MaxDecoded));
  json::Reader reader(detail::readOptions(options), {}, "toml");
  return json::Codec<T>::Read(reader, root, into);
}

template <class T>
Result<T> Decode(std::string_view text, const ReadOptions& options = {}) {
  T value{};
  TRY_VOID(DecodeInto(text, value, options));
  return value;
}

template <class T>
Result<std::string> Encode(const T& record) {
  json::Writer writer(json::WriteOptions{.EscapeHtml = false, .DurationText = true, .FloatPoint = true});
  json::Codec<T>::Write(writer, record);
  TRY(const std::string encoded, writer.Finish());
  TRY(const json::Value document, detail::toValue(encoded));
  return toml::Write(document);
}

}  // namespace tarvik::toml
