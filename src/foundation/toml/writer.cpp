/*
 * Turns a generic value into TOML text, appending to one string as it walks the tree. Write
 * accepts an object and hands it to appendTable, which writes the plain values of a table first
 * and then calls itself for nested tables under their full dotted path. Lists and the tables
 * inside them go through appendInline instead. The first failure ends the walk, and the text made
 * so far is dropped.
 */
#include <algorithm>

#include "foundation/text/utf8.h"
#include "foundation/toml/toml.h"

namespace tarvik::toml {

namespace {

using json::Value;

constexpr char kHexDigits[] = "0123456789abcdef";

// An empty key is not bare and comes out as "". Letters outside ASCII need quotes as well.
bool isBare(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

void appendString(std::string& out, std::string_view s) {
  out += '"';
  for (size_t at = 0; at < s.size();) {
    const text::Decoded d = text::DecodeAt(s, at);
    // Bytes that don't decode become the replacement character, since TOML must be valid UTF-8.
    const char32_t cp = d.Valid ? d.CodePoint : text::kReplacement;
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (cp < 0x20 || cp == 0x7F) {
          out += "\\u00";
          out += kHexDigits[cp >> 4];
          out += kHexDigits[cp & 0xF];
        } else {
          text::AppendUtf8(out, cp);
        }
    }
    at += d.Size;
  }
  out += '"';
}

void appendKey(std::string& out, std::string_view key) {
  if (isBare(key)) {
    out += key;
  } else {
    appendString(out, key);
  }
}

// Only the three special values differ in spelling; other text passes unchanged, so 2.0 stays a
// float.
std::string numberText(const std::string& number) {
  if (number == "NaN") return "nan";
  if (number == "+Inf") return "inf";
  if (number == "-Inf") return "-inf";
  return number;
}

bool isTable(const Value& v) { return v.IsObject(); }
// An empty list is excluded because [[key]] headers can't express it; it is written as key = [].
bool isTableList(const Value& v) {
  return v.IsArray() && !v.Items().empty() &&
         std::all_of(v.Items().begin(), v.Items().end(), [](const Value& item) { return item.IsObject(); });
}

// An inline value: scalars, lists of anything, and tables inside lists as { k = v }.
Result<void> appendInline(std::string& out, const Value& v) {
  switch (v.GetKind()) {
    case Value::Kind::Null:
      // Dropping the null would shift the items after it, so it is an error here, while a null
      // member of a table is skipped.
      return Fail(kInvalid, "toml: a null inside a list has no TOML form");
    case Value::Kind::Bool:
      out += v.AsBool() ? "true" : "false";
      return {};
    case Value::Kind::Number:
      out += numberText(v.Text());
      return {};
    case Value::Kind::String:
      appendString(out, v.Text());
      return {};
    case Value::Kind::Array: {
      out += '[';
      for (size_t i = 0; i < v.Items().size(); ++i) {
        if (i > 0) out += ", ";
        TRY_VOID(appendInline(out, v.Items()[i]));
      }
      out += ']';
      return {};
    }
    case Value::Kind::Object: {
      out += '{';
      bool first = true;
      for (const json::Member& m : v.Members()) {
        if (m.Val.IsNull()) continue;
        // The separator is chosen after nulls are skipped, so a leading null leaves no stray
        // comma: { x = 1 }, or {} when nothing remains.
        out += first ? " " : ", ";
        first = false;
        appendKey(out, m.Key);
        out += " = ";
        TRY_VOID(appendInline(out, m.Val));
      }
      out += first ? "}" : " }";
      return {};
    }
  }
  return {};
}

std::string joinPath(const std::string& path, std::string_view key) {
  std::string out = path;
  if (!out.empty()) out += '.';
  appendKey(out, key);
  return out;
}

// Two passes, because after a header TOML gives the keys that follow to that header's table. A
// plain value written after a nested table would end up inside it.
Result<void> appendTable(std::string& out, const Value& table, const std::string& path) {
  for (const json::Member& m : table.Members()) {
    if (m.Val.IsNull() || isTable(m.Val) || isTableList(m.Val)) continue;
    appendKey(out, m.Key);
    out += " = ";
    TRY_VOID(appendInline(out, m.Val));
    out += '\n';
  }
  for (const json::Member& m : table.Members()) {
    const std::string sub = joinPath(path, m.Key);
    if (isTable(m.Val)) {
      if (!out.empty()) out += '\n';
      out += "[" + sub + "]\n";
      TRY_VOID(appendTable(out, m.Val, sub));
    } else if (isTableList(m.Val)) {
      // An item's nested tables reuse the same path, and TOML attaches them to the latest
      // [[path]]. Each item must therefore be written out whole before the next one starts.
      for (const Value& item : m.Val.Items()) {
        if (!out.empty()) out += '\n';
        out += "[[" + sub + "]]\n";
        TRY_VOID(appendTable(out, item, sub));
      }
    }
  }
  return {};
}

}  // namespace

Result<std::string> Write(const Value& document) {
  if (!document.IsObject())
    return Fail(kInvalid, "toml: a document must be a table, not {}", document.Describe());
  std::string out;
  TRY_VOID(appendTable(out, document, ""));
  return out;
}

}  // namespace tarvik::toml
