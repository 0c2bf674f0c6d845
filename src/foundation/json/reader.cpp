/*
 * Converts generic Values into typed C++ values, checking kind and range on the way. ReadRecord
 * drives it for objects: it matches each member to a field descriptor and calls that field's Read
 * with this Reader, which can use the scalar methods or descend further. The path kept by Push,
 * PushIndex and Pop tells Fail where in the document the reading stands, so pushes and pops must
 * pair up on success.
 */
#include <cfloat>
#include <cmath>
#include <limits>

#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "foundation/text/unicode.h"

namespace tarvik::json {

Reader::Reader(const ReadOptions& options, std::string_view source, std::string_view format)
    : options_(options), source_(source), format_(format) {}

void Reader::Push(std::string_view key) { path_.push_back({key, 0, false}); }
void Reader::PushIndex(size_t index) { path_.push_back({{}, index, true}); }
void Reader::Pop() {
  if (!path_.empty()) path_.pop_back();
}

// A dot goes before a key unless it comes first, and an index gets none: key servers, index 2, key
// port give servers[2].port.
std::string Reader::path() const {
  std::string out;
  for (const Step& step : path_) {
    if (step.isIndex) {
      out += "[" + std::to_string(step.index) + "]";
    } else {
      if (!out.empty()) out += '.';
      out += step.key;
    }
  }
  return out;
}

Error Reader::Fail(const ErrorKind& kind, const Value& at, std::string_view message) const {
  std::string text(format_);
  text += ": ";
  if (at.Line() > 0) text += fmt::format("line {}, column {}: ", at.Line(), at.Column());
  if (!path_.empty()) text += path() + ": ";
  text += message;
  return Error(kind, std::move(text));
}

Error Reader::WrongType(const Value& at, std::string_view want) const {
  return Fail(kType, at, fmt::format("want {}, got {}", want, at.Describe()));
}

Result<void> Reader::Expect(const Value& v, Value::Kind kind) {
  if (v.GetKind() == kind) return {};
  // Indexed by the number of the Kind, so the order here must match the enum, and a new Kind needs
  // its name at the same place.
  static constexpr std::string_view kNames[] = {"null",   "true or false", "a number",
                                                "a text", "a list",        "an object"};
  // The namespace is spelled out because the member Fail hides the free function that wraps an
  // Error into a Result.
  return tarvik::Fail(WrongType(v, kNames[static_cast<int>(kind)]));
}

Result<bool> Reader::Bool(const Value& v) {
  TRY_VOID(Expect(v, Value::Kind::Bool));
  return v.AsBool();
}

namespace {

// Judges the spelling, not the value: 1.0 and 1e3 count as fractions and are refused as integers.
bool hasFraction(std::string_view number) { return number.find_first_of(".eE") != std::string_view::npos; }

}  // namespace

Result<int64_t> Reader::Int(const Value& v, int64_t min, int64_t max) {
  if (!v.IsNumber()) return tarvik::Fail(WrongType(v, "an integer"));
  if (hasFraction(v.Text())) return tarvik::Fail(WrongType(v, "an integer"));
  // Parsed from the text rather than through a double, which could not hold each integer above
  // 2^53 exactly. With a range of [0, 255], 300 is reported as out of range, while 3.5 has already
  // failed as the wrong type.
  auto i = text::ParseInt(v.Text(), min, max);
  if (!i) return tarvik::Fail(Fail(kType, v, fmt::format("{} is out of range [{}, {}]", v.Text(), min, max)));
  return *i;
}

Result<uint64_t> Reader::Uint(const Value& v, uint64_t max) {
  if (!v.IsNumber() || hasFraction(v.Text())) return tarvik::Fail(WrongType(v, "an integer"));
  // A minus sign is caught first so that -5 gets the range message, like a number above max.
  // ParseUint takes no bound here, hence the comparison that follows.
  auto u = v.Text().starts_with('-') ? Result<uint64_t>(tarvik::Fail("negative")) : text::ParseUint(v.Text());
  if (!u || *u > max)
    return tarvik::Fail(Fail(kType, v, fmt::format("{} is out of range [0, {}]", v.Text(), max)));
  return *u;
}

Result<double> Reader::Double(const Value& v) {
  if (!v.IsNumber()) return tarvik::Fail(WrongType(v, "a number"));
  // Only TOML and Value::Number give these texts; JSON has no such numbers.
  if (v.Text() == "NaN") return std::nan("");
  // The sign is read from the first character. These spellings must be handled before ParseFloat,
  // whose failure is reported as out of range.
  if (v.Text() == "+Inf" || v.Text() == "-Inf") return v.Text()[0] == '+' ? HUGE_VAL : -HUGE_VAL;
  auto d = text::ParseFloat(v.Text());
  if (!d) return tarvik::Fail(Fail(kType, v, fmt::format("{} is out of range", v.Text())));
  return *d;
}

Result<float> Reader::Float(const Value& v) {
  TRY(const double d, Double(v));
  // Must come before the cast, as converting a finite double beyond float's range is undefined.
  // 1e39 is a valid double but is refused here.
  if (std::fabs(d) > double(FLT_MAX))
    return tarvik::Fail(Fail(kType, v, fmt::format("{} is out of range", v.Text())));
  return static_cast<float>(d);
}

Result<void> Reader::String(const Value& v, std::string& into) {
  TRY_VOID(Expect(v, Value::Kind::String));
  into = v.Text();
  return {};
}

Result<void> Reader::Bytes(const Value& v, fields::Bytes& into) {
  TRY_VOID(Expect(v, Value::Kind::String));
  auto bytes = text::ParseBase64(v.Text(), true);
  // The decoder knows only the text, so its message is wrapped to gain position and path. The
  // target is assigned only after success; Time and Duration work the same way.
  if (!bytes) return tarvik::Fail(Fail(kType, v, bytes.error().Text()));
  into = std::move(*bytes);
  return {};
}

Result<void> Reader::Time(const Value& v, text::Time& into) {
  TRY_VOID(Expect(v, Value::Kind::String));
  auto time = text::ParseRfc3339(v.Text());
  if (!time) return tarvik::Fail(Fail(kType, v, time.error().Text()));
  into = *time;
  return {};
}

Result<void> Reader::NumberText(const Value& v, std::string& into) {
  TRY_VOID(Expect(v, Value::Kind::Number));
  // Keeps the number as spelled, so 1.50 stays 1.50.
  into = v.Text();
  return {};
}

Result<void> Reader::RawJson(const Value& v, std::string& into) {
  // Prefers the exact source bytes. In {"a": [1, 2] } the span from 6 up to 12 gives [1, 2] with
  // its inner space. The offsets mean something only in the text the Value was parsed from, and
  // the end check keeps substr within it.
  if (!source_.empty() && v.HasSource() && v.SourceEnd() <= source_.size()) {
    into.assign(source_.substr(v.SourceBegin(), v.SourceEnd() - v.SourceBegin()));
    return {};
  }
  // Without a usable span, the value is written out afresh in canonical form.
  TRY(into, Write(v, kCanonical));
  return {};
}

Result<void> Reader::Duration(const Value& v, text::Duration& into) {
  if (v.IsString()) {
    auto d = text::ParseDuration(v.Text());
    if (!d) return tarvik::Fail(Fail(kType, v, d.error().Text()));
    into = *d;
    return {};
  }
  if (!v.IsNumber()) return tarvik::Fail(WrongType(v, "a duration"));
  // A bare number becomes the Duration's count as it stands, so the whole int64 range is allowed
  // and a fraction is refused by Int.
  TRY(const int64_t n, Int(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
  into = text::Duration(n);
  return {};
}

Result<std::string_view> Reader::EnumName(const Value& v) {
  TRY_VOID(Expect(v, Value::Kind::String));
  // The view points into the text of v and must not be used after v is gone or changed.
  return std::string_view(v.Text());
}

// Object keys are text even where the map wants integers, so the key is parsed separately and the
// Value at serves only to place the error.
Result<int64_t> Reader::IntKey(const Value& at, std::string_view key, int64_t min, int64_t max) {
  auto i = text::ParseInt(key, min, max);
  if (!i)
    return tarvik::Fail(
        Fail(kType, at, fmt::format("the key {} is not an integer in [{}, {}]", text::Quote(key), min, max)));
  return *i;
}

Result<uint64_t> Reader::UintKey(const Value& at, std::string_view key, uint64_t max) {
  auto u = text::ParseUint(key);
  if (!u || *u > max)
    return tarvik::Fail(
        Fail(kType, at, fmt::format("the key {} is not an integer in [0, {}]", text::Quote(key), max)));
  return *u;
}

Result<void> Reader::ReadRecord(const Value& v, void* record, std::span<const FieldDesc> fields) {
  // Null leaves the record untouched and returns before required keys are checked.
  if (v.IsNull()) return {};
  TRY_VOID(Expect(v, Value::Kind::Object));
  // Which fields the text named, for kRequired.
  bool anyRequired = false;
  for (const FieldDesc& f : fields) anyRequired = anyRequired || fields::Has(f.Flags, fields::kRequired);
  // Stays empty when no field is required, which also makes the last loop do nothing.
  std::vector<bool> seen(anyRequired ? fields.size() : 0);
  // Members are read in text order, so a repeated key calls the field's Read again on the same
  // record.
  for (const Member& member : v.Members()) {
    const FieldDesc* field = nullptr;
    for (const FieldDesc& f : fields)
      if (f.Name == member.Key) field = &f;
    // Tried only after no exact name matched. With fields ID and id, the key "id" finds its own
    // field, while "Id" goes to the first in the list, ID.
    if (field == nullptr && !options_.ExactKeys)
      for (const FieldDesc& f : fields)
        if (text::EqualFold(f.Name, member.Key)) {
          field = &f;
          break;
        }
    if (field == nullptr) {
      // Nothing has been pushed yet, so the path names the enclosing record and the message names
      // the key.
      if (options_.Strict)
        return tarvik::Fail(
            Fail(kUnknownKey, member.Val, fmt::format("unknown key {}", text::Quote(member.Key))));
      continue;
    }
    // Marked by presence, whatever the value: a null still satisfies kRequired.
    if (anyRequired) seen[static_cast<size_t>(field - fields.data())] = true;
    // Pushes the declared name, so errors show that spelling even when the text used another case.
    Push(field->Name);
    TRY_VOID(field->Read(*this, member.Val, record, *field));
    Pop();
  }
  // Reports the first missing field in declaration order, placed at the object itself since an
  // absent key has no position.
  for (size_t i = 0; i < seen.size(); ++i)
    if (!seen[i] && fields::Has(fields[i].Flags, fields::kRequired))
      return tarvik::Fail(Fail(kMissingKey, v, fmt::format("missing key {}", text::Quote(fields[i].Name))));
  return {};
}

}  // namespace tarvik::json
