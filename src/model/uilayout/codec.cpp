/*
 * Turns TOML text into a json::Value tree and reads plain values out of it for the record codecs.
 * Decode passes the text to ParseToml, then walks the tree with a strict reader from NewReader;
 * each Read here fills one field or returns the reader's failure. On the way out, ForJson and the
 * double writer replace numbers that JSON cannot hold.
 */
#include "model/uilayout/codec.h"

#include <cmath>

#include <fmt/format.h>

#include "foundation/text/quote.h"
#include "foundation/toml/toml.h"

namespace tarvik::uilayout::codec {

Result<json::Value> ParseToml(std::string_view text) { return toml::Parse(text); }

json::Reader NewReader() { return json::Reader(json::ReadOptions{.Strict = true}, {}, "toml"); }

Result<void> UnknownKey(json::Reader& r, const json::Member& member) {
  return Fail(r.Fail(json::kUnknownKey, member.Val, fmt::format("unknown key {}", text::Quote(member.Key))));
}

json::Value ForJson(json::Value value) {
  switch (value.GetKind()) {
    case json::Value::Kind::Number: {
      // A number is recognised by its text, so ordinary ones keep their exact spelling without a
      // trip through double.
      const std::string& t = value.Text();
      if (t == "NaN") return json::Value::String("nan");
      if (t == "+Inf") return json::Value::String("inf");
      if (t == "-Inf") return json::Value::String("-inf");
      return value;
    }
    case json::Value::Kind::Array:
      for (json::Value& item : value.Items()) item = ForJson(std::move(item));
      return value;
    case json::Value::Kind::Object:
      for (json::Member& member : value.Members()) member.Val = ForJson(std::move(member.Val));
      return value;
    default:
      return value;
  }
}

Result<void> Codec<bool>::Read(json::Reader& r, const json::Value& v, bool& into) {
  TRY(into, r.Bool(v));
  return {};
}

Result<void> Codec<int64_t>::Read(json::Reader& r, const json::Value& v, int64_t& into) {
  // The bounds are the whole int64_t range; narrower limits belong to the records' own checks,
  // such as Selector::Check refusing a negative start.
  TRY(into, r.Int(v, INT64_MIN, INT64_MAX));
  return {};
}

Result<void> Codec<double>::Read(json::Reader& r, const json::Value& v, double& into) {
  TRY(into, r.Double(v));
  return {};
}

// JSON has no nan or infinities. A checked layout holds none (its text sizes are checked); any
// other record writes either as no size at all.
void Codec<double>::Write(json::Writer& w, double d) { w.Double(std::isfinite(d) ? d : 0); }

Result<void> Codec<std::string>::Read(json::Reader& r, const json::Value& v, std::string& into) {
  return r.String(v, into);
}

}  // namespace tarvik::uilayout::codec
