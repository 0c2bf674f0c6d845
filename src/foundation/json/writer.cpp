#include <algorithm>

#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "foundation/text/floats.h"
#include "foundation/text/quote.h"
#include "foundation/text/utf8.h"

namespace tarvik::json {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendString(std::string& out, std::string_view s, bool escapeHtml) {
  out += '"';
  size_t plain = 0;  // start of the run of bytes copied as they are
  for (size_t at = 0; at < s.size();) {
    const auto c = static_cast<unsigned char>(s[at]);
    // Most bytes are printable ASCII that stays as it is: pass over them without more ado.
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\' &&
        !(escapeHtml && (c == '<' || c == '>' || c == '&'))) {
      ++at;
      continue;
    }
    if (c < 0x80) {
      const char* escape = nullptr;
      char unicode[7] = "\\u00";
      switch (c) {
        case '"':
          escape = "\\\"";
          break;
        case '\\':
          escape = "\\\\";
          break;
        case '\b':
          escape = "\\b";
          break;
        case '\f':
          escape = "\\f";
          break;
        case '\n':
          escape = "\\n";
          break;
        case '\r':
          escape = "\\r";
          break;
        case '\t':
          escape = "\\t";
          break;
        default:
          if (c < 0x20 || (escapeHtml && (c == '<' || c == '>' || c == '&'))) {
            unicode[4] = kHexDigits[c >> 4];
            unicode[5] = kHexDigits[c & 0xF];
            escape = unicode;
          }
      }
      if (escape != nullptr) {
        out.append(s.substr(plain, at - plain));
        out += escape;
        plain = at + 1;
      }
      ++at;
      continue;
    }
    const text::Decoded d = text::DecodeAt(s, at);
    if (!d.Valid || d.CodePoint == 0x2028 || d.CodePoint == 0x2029) {
      out.append(s.substr(plain, at - plain));
      out += !d.Valid ? "\\ufffd" : d.CodePoint == 0x2028 ? "\\u2028" : "\\u2029";
      plain = at + d.Size;
    }
    at += d.Size;
  }
  out.append(s.substr(plain));
  out += '"';
}

bool isNonFinite(std::string_view number) { return number == "NaN" || number == "+Inf" || number == "-Inf"; }

// JSON's number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view n) {
  size_t at = 0;
  const auto digits = [&] {
    const size_t start = at;
    while (at < n.size() && n[at] >= '0' && n[at] <= '9') ++at;
    return at > start;
  };
  if (at < n.size() && n[at] == '-') ++at;
  if (at < n.size() && n[at] == '0') {
    ++at;
  } else if (!digits()) {
    return false;
  }
  if (at < n.size() && n[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  if (at < n.size() && (n[at] == 'e' || n[at] == 'E')) {
    ++at;
    if (at < n.size() && (n[at] == '+' || n[at] == '-')) ++at;
    if (!digits()) return false;
  }
  return at == n.size();
}

}  // namespace

Writer::Writer(const WriteOptions& options) : options_(options) {}

void Writer::newline() {
  if (options_.Indent <= 0) return;
  out_ += '\n';
  out_.append(levels_.size() * static_cast<size_t>(options_.Indent), ' ');
}

void Writer::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (level.count++ > 0) out_ += ',';
  newline();
}

void Writer::Null() {
  beforeValue();
  out_ += "null";
}

void Writer::Bool(bool b) {
  beforeValue();
  out_ += b ? "true" : "false";
}

void Writer::Int(int64_t i) {
  beforeValue();
  out_ += std::to_string(i);
}

void Writer::Uint(uint64_t u) {
  beforeValue();
  out_ += std::to_string(u);
}

void Writer::Double(double d) {
  beforeValue();
  auto text = options_.FloatPoint ? text::FormatJsonFloat(d) : text::FormatJson(d);
  if (!text) return Fail(Error(kUnsupported, text.error().Text()));
  out_ += *text;
}

void Writer::Float(float f) {
  beforeValue();
  auto text = options_.FloatPoint ? text::FormatJsonFloat(f) : text::FormatJson(f);
  if (!text) return Fail(Error(kUnsupported, text.error().Text()));
  out_ += *text;
}

void Writer::NumberText(std::string_view number) {
  beforeValue();
  if (isNonFinite(number)) return Fail(Errorf(kUnsupported, "json: unsupported value: {}", number));
  if (!isJsonNumber(number))
    return Fail(Errorf(kUnsupported, "json: invalid number literal {}", text::Quote(number)));
  out_ += number;
}

void Writer::String(std::string_view s) {
  beforeValue();
  appendString(out_, s, options_.EscapeHtml);
}

void Writer::Bytes(std::span<const std::byte> bytes) {
  beforeValue();
  out_ += '"';
  out_ += text::Base64(bytes);
  out_ += '"';
}

void Writer::RawJson(std::string_view json) {
  auto value = Parse(json);
  if (!value) {
    beforeValue();
    return Fail(Wrapf(value.error(), "json: a raw value"));
  }
  writeValue(*value, false);
}

void Writer::WriteValue(const Value& value) { writeValue(value, true); }

void Writer::writeValue(const Value& value, bool sortKeys) {
  switch (value.GetKind()) {
    case Value::Kind::Null:
      return Null();
    case Value::Kind::Bool:
      return Bool(value.AsBool());
    case Value::Kind::Number:
      return NumberText(value.Text());
    case Value::Kind::String:
      return String(value.Text());
    case Value::Kind::Array:
      BeginArray();
      for (const Value& item : value.Items()) writeValue(item, sortKeys);
      return EndArray();
    case Value::Kind::Object:
      BeginObject();
      if (sortKeys) {
        for (const Member* member : SortedMembers(value)) {
          Key(member->Key);
          writeValue(member->Val, sortKeys);
        }
      } else {
        for (const Member& member : value.Members()) {
          Key(member.Key);
          writeValue(member.Val, sortKeys);
        }
      }
      return EndObject();
  }
}

void Writer::BeginObject() {
  beforeValue();
  out_ += '{';
  levels_.push_back({true, 0});
}

void Writer::Key(std::string_view key) {
  if (levels_.empty() || !levels_.back().object)
    return Fail(Error(kInvalid, "json: a key outside an object"));
  Level& level = levels_.back();
  if (level.count++ > 0) out_ += ',';
  newline();
  appendString(out_, key, options_.EscapeHtml);
  out_ += options_.Indent > 0 ? ": " : ":";
  afterKey_ = true;
}

void Writer::EndObject() {
  if (levels_.empty() || !levels_.back().object)
    return Fail(Error(kInvalid, "json: an object ended that was not begun"));
  const Level level = levels_.back();
  levels_.pop_back();
  if (level.count > 0) newline();
  out_ += '}';
}

void Writer::BeginArray() {
  beforeValue();
  out_ += '[';
  levels_.push_back({false, 0});
}

void Writer::EndArray() {
  if (levels_.empty() || levels_.back().object)
    return Fail(Error(kInvalid, "json: a list ended that was not begun"));
  const Level level = levels_.back();
  levels_.pop_back();
  if (level.count > 0) newline();
  out_ += ']';
}

void Writer::Fail(Error error) {
  if (!error_) error_ = std::move(error);
}

Result<std::string> Writer::Finish() {
  if (!error_ && !levels_.empty()) Fail(Error(kInvalid, "json: a list or object was not ended"));
  if (error_) return tarvik::Fail(*error_);
  if (options_.FinalNewline) out_ += '\n';
  return std::move(out_);
}

Result<std::string> Write(const Value& value, const WriteOptions& options) {
  Writer writer(options);
  writer.WriteValue(value);
  return writer.Finish();
}

void WriteRecord(Writer& writer, const void* record, std::span<const FieldDesc> fields) {
  writer.BeginObject();
  WriteMembers(writer, record, fields);
  writer.EndObject();
}

void WriteMembers(Writer& writer, const void* record, std::span<const FieldDesc> fields) {
  for (const FieldDesc& field : fields) {
    if (fields::Has(field.Flags, fields::kOmitAny)) {
      const bool omittable = !field.PlainRecord || fields::Has(field.Flags, fields::kOmitAllZero);
      if (omittable && field.IsZero(record, field)) continue;
    }
    writer.Key(field.Name);
    field.Write(writer, record, field);
  }
}

bool RecordIsZero(const void* record, std::span<const FieldDesc> fields) {
  return std::all_of(fields.begin(), fields.end(), [&](const FieldDesc& f) { return f.IsZero(record, f); });
}

void SortIntegerKeys(std::vector<std::pair<std::string, const void*>>& keyed) {
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace tarvik::json
