// JSON for records that list their fields (foundation/fields), and for generic values.
//
//   Result<std::string> text = json::Encode(manifest, json::kCanonical);
//   Result<Manifest> back = json::Decode<Manifest>(bytes, {.Strict = true});
//
// Written bytes feed content hashes and signatures, so the writer fixes every byte:
//   - record fields in the order of the field list; map keys in ascending byte order of their
//     text, integer keys too (1, 10, 2); generic objects likewise;
//   - Indent spaces per level (0: no white space at all), `"key": value` when indenting, empty
//     lists and objects as [] and {}; a final line feed only when asked;
//   - strings: \" \\ \b \f \n \r \t, other controls as \u00xx (lower-case hex), U+2028 and U+2029
//     as \u2028 and \u2029, each byte that is not valid UTF-8 as \ufffd, and "<", ">", "&" as
//     \u003c, \u003e, \u0026 when EscapeHtml is on (else raw, as is all other text);
//   - numbers: integers in decimal; floats by text::FormatJson, a float field judged on its float
//     value (0.1f writes 0.1), or with FloatPoint by text::FormatJsonFloat (2.0, -0.0); NaN and
//     infinities fail with "json: unsupported value: NaN";
//   - a std::vector or std::map is written [] or {} when empty; an absent std::optional as null
//     (so std::optional<std::vector<T>> is the list that can be written null); omission follows
//     the field's flags (fields.h);
//   - fields::Bytes as one standard base64 text ("" when empty; std::optional for null);
//     text::Time as RFC 3339 text keeping its offset; text::Duration as an integer count of
//     nanoseconds (read also from a duration text such as "1m30s"); an enum with a name table
//     by name, else by number; Raw as its JSON (re-indented), Number as its text, Value as
//     itself.
//
// Reading:
//   - keys match field names exactly or else in any case (simple folding; not under ExactKeys); a key that
//   matches
//     nothing is skipped, or an error under Strict; a repeated key is read again, last wins;
//   - null leaves a number, bool, text or record as it was and empties an optional, list or map,
//     so decoding null into the caller's record changes nothing;
//   - a key left out leaves its field as it was (use std::optional to tell absent from zero), an
//     error under the field's kRequired flag;
//   - an integer field refuses number text with a point or an exponent (3.0, 1e3) and any value
//     outside its range; a float field refuses a value beyond its range;
//   - text that is not valid UTF-8 and unpaired surrogate escapes (\ud800) read as U+FFFD;
//   - lists are read afresh (cleared first); maps and records keep what the text does not name,
//     and each map entry the text names is read afresh; std::array takes the first N items and
//     zeroes the rest;
//   - nesting deeper than MaxDepth fails; text after the first value fails unless AllowTrailing;
//   - errors name the line, the column and the field path:
//     "json: line 3, column 12: servers[1].port: want an integer, got the number 3.5".
#pragma once

#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/json/codec.h"
#include "foundation/json/value.h"

namespace tarvik::json {

// Named writing forms, for the files and bodies that use them.
inline constexpr WriteOptions kCompact{};                       // request bodies, script values, stores
inline constexpr WriteOptions kCanonical{.EscapeHtml = false};  // bytes that are hashed
inline constexpr WriteOptions kContent{.Indent = 1};    // content files: one space, no final line feed
inline constexpr WriteOptions kIndented2{.Indent = 2};  // preferences: two spaces, no final line feed

// The generic side: one JSON value, and its text.
Result<Value> Parse(std::string_view text, const ReadOptions& options = {});
Result<std::string> Write(const Value& value, const WriteOptions& options = {});

// Records and every other field type of codec.h.
template <class T>
Result<std::string> Encode(const T& value, const WriteOptions& options = {}) {
  Writer writer(options);
  Codec<T>::Write(writer, value);
  return writer.Finish();
}

// Decodes into an existing value: what the text does not name stays as it was.
template <class T>
Result<void> DecodeInto(std::string_view text, T& into, const ReadOptions& options = {}) {
  TRY(const Value root, Parse(text, options));
  Reader reader(options, text, "json");
  return Codec<T>::Read(reader, root, into);
}

template <class T>
Result<T> Decode(std::string_view text, const ReadOptions& options = {}) {
  T value{};
  TRY_VOID(DecodeInto(text, value, options));
  return value;
}

// Reads an already parsed value into a typed one (a member of a generic value, for example).
template <class T>
Result<void> FromValue(const Value& value, T& into, const ReadOptions& options = {}) {
  Reader reader(options, {}, "json");
  return Codec<T>::Read(reader, value, into);
}

}  // namespace tarvik::json
