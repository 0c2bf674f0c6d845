#include <toml++/toml.h>

#include <cmath>

#include "foundation/json/json.h"
#include "foundation/text/floats.h"
#include "foundation/toml/toml.h"

namespace tarvik::toml {

namespace {

std::string twoDigits(int v) { return fmt::format("{:02}", v); }

std::string dateText(const ::toml::date& d) {
  return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day);
}

std::string timeText(const ::toml::time& t) {
  std::string out = fmt::format("{:02}:{:02}:{:02}", t.hour, t.minute, t.second);
  if (t.nanosecond != 0) {
    std::string fraction = fmt::format("{:09}", t.nanosecond);
    while (fraction.back() == '0') fraction.pop_back();
    out += "." + fraction;
  }
  return out;
}

std::string dateTimeText(const ::toml::date_time& dt) {
  std::string out = dateText(dt.date) + "T" + timeText(dt.time);
  if (!dt.offset || dt.offset->minutes == 0) return out + "Z";
  const int minutes = std::abs(dt.offset->minutes);
  return out + (dt.offset->minutes < 0 ? "-" : "+") + twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60);
}

// Floats keep a point or an exponent in their text, so that an integer field can refuse them.
std::string floatText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
  return *text::FormatJsonFloat(d);
}

json::Value convert(const ::toml::node& node) {
  json::Value v;
  if (const auto* table = node.as_table()) {
    std::vector<json::Member> members;
    for (const auto& [key, child] : *table) members.push_back({std::string(key.str()), convert(child)});
    v = json::Value::Object(std::move(members));
  } else if (const auto* array = node.as_array()) {
    std::vector<json::Value> items;
    for (const auto& child : *array) items.push_back(convert(child));
    v = json::Value::Array(std::move(items));
  } else if (const auto* s = node.as_string()) {
    v = json::Value::String(s->get());
  } else if (const auto* i = node.as_integer()) {
    v = json::Value::NumberText(std::to_string(i->get()));
  } else if (const auto* f = node.as_floating_point()) {
    v = json::Value::NumberText(floatText(f->get()));
  } else if (const auto* b = node.as_boolean()) {
    v = json::Value::Bool(b->get());
  } else if (const auto* dt = node.as_date_time()) {
    v = json::Value::String(dateTimeText(dt->get()));
  } else if (const auto* d = node.as_date()) {
    v = json::Value::String(dateText(d->get()) + "T00:00:00Z");
  } else if (const auto* t = node.as_time()) {
    v = json::Value::String(timeText(t->get()));
  }
  const auto& where = node.source().begin;
  v.SetPosition(where.line, where.column);
  return v;
}

// What a value costs at most while a document is read: the parser's node and its place in its
// list or table, then the generic value it becomes, both alive at once. Measured for a million
// values: 145 to 185 bytes for an item of a list (a number, an empty text, a date), 285 to 335
// for a short key and its value; the characters of texts come on top, at most the document's
// length once.
constexpr uint64_t kItemBytes = 192;
constexpr uint64_t kKeyBytes = 352;

// The length of the run of `quote` at `at`.
size_t quotes(std::string_view text, size_t at, char quote) {
  size_t n = 0;
  while (at + n < text.size() && text[at + n] == quote) ++n;
  return n;
}

// No less than what the document's values take once parsed, found at the speed of a scan.
// Outside texts and comments, every value stands after the "=" of its key, the "," after the
// item before it, or the opening "[" or "{" of its list or table (a header's "[" for a table),
// and every table that a dotted key makes after its "."; the scan prices each of these
// characters. On a valid document it agrees with the parser about where texts and comments lie,
// and the parser stops at the first byte that is not valid, so the price bounds what it builds.
uint64_t priceOf(std::string_view text) {
  uint64_t price = kKeyBytes + text.size();  // the document's own table, and every text's bytes
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '=' || c == '.') {
      price += kKeyBytes;
      ++i;
    } else if (c == ',' || c == '[' || c == '{') {
      price += kItemBytes;
      ++i;
    } else if (c == '#') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '"' || c == '\'') {
      const bool escapes = c == '"';
      if (quotes(text, i, c) >= 3) {
        // A text of several lines ends at the first run of three or more of its quotes (two
        // more may belong to the text).
        i += 3;
        while (i < n) {
          if (escapes && text[i] == '\\') {
            i += 2;
          } else if (text[i] == c) {
            const size_t run = quotes(text, i, c);
            i += run;
            if (run >= 3) break;
          } else {
            ++i;
          }
        }
      } else {
        for (++i; i < n && text[i] != c && text[i] != '\n'; ++i) {
          if (escapes && text[i] == '\\') ++i;
        }
        ++i;
      }
    } else {
      ++i;
    }
  }
  return price;
}

}  // namespace

Result<json::Value> Parse(std::string_view text, uint64_t maxDecoded) {
  if (maxDecoded != 0) {
    if (const uint64_t price = priceOf(text); price > maxDecoded) {
      return Fail(kTooLarge, "toml: the values may take {} bytes once parsed, over the limit of {}", price,
                  maxDecoded);
    }
  }
  try {
    const ::toml::table table = ::toml::parse(text);
    json::Value root = convert(table);
    root.SetPosition(1, 1);
    return root;
  } catch (const ::toml::parse_error& e) {
    const auto& where = e.source().begin;
    const std::string message(e.description());
    return Fail(
        Error::Detailed(SyntaxAt{where.line, where.column, message},
                        fmt::format("toml: line {}, column {}: {}", where.line, where.column, message))
            .As(kSyntax));
  }
}

namespace detail {

json::ReadOptions readOptions(const ReadOptions& options) {
  return json::ReadOptions{.Strict = options.Strict};
}

Result<json::Value> toValue(const std::string& encodedJson) { return json::Parse(encodedJson); }

}  // namespace detail

}  // namespace tarvik::toml
