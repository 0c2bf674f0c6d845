// HttpService, and the plain data of script values that it and the data store write. Scripts
// choose the shape of what they hand over: a table that holds itself twice doubles the work at
// every level, so the conversion counts the values it makes and stops at a fixed number, and
// charges its walk to the running budget.
#include <fmt/format.h>

#include "foundation/json/json.h"
#include "foundation/text/floats.h"
#include "foundation/text/numbers.h"
#include "scripting/script/method_sets.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {
namespace {

constexpr int64_t kChargeEvery = 1024;
constexpr int kMaxJsonDepth = 256;

class Plainer {
 public:
  explicit Plainer(Runtime& r) : r_(r) {}

  Result<json::Value> Convert(const luau::Value& value, int level) {
    if (++produced_ > kMaxPlainValues) return Fail("value too large to encode");
    if (produced_ % kChargeEvery == 0 && !r_.WorkBudget().Charge(kChargeEvery))
      return Fail(dm::kOutOfBudget, "the script's budget ended");
    if (level >= kMaxPlainDepth) return json::Value();
    switch (value.GetType()) {
      case luau::Type::Boolean:
        return json::Value::Bool(*value.If<bool>());
      case luau::Type::Number:
        return json::Value::Number(*value.If<double>());
      case luau::Type::String:
        return json::Value::String(*value.If<std::string>());
      case luau::Type::Table:
        return table(*value.If<luau::Table>(), level);
      default:
        return json::Value();  // nil, and everything that has no plain form
    }
  }

 private:
  Result<json::Value> table(const luau::Table& t, int level) {
    if (const int n = t.Len(); n > 0) {
      std::vector<json::Value> items;
      items.reserve(static_cast<size_t>(std::min(n, 4096)));
      for (int i = 1; i <= n; ++i) {
        TRY(json::Value item, Convert(t.RawGetInt(i), level + 1));
        items.push_back(std::move(item));
      }
      return json::Value::Array(std::move(items));
    }
    std::vector<json::Member> members;
    std::optional<Error> failed;
    t.ForEach([&](const luau::Value& key, const luau::Value& value) {
      if (failed) return;
      auto converted = Convert(value, level + 1);
      if (!converted) {
        failed = converted.error();
        return;
      }
      members.push_back({memberName(key), std::move(*converted)});
    });
    if (failed) return Fail(std::move(*failed));
    return json::Value::Object(std::move(members));
  }

  static std::string memberName(const luau::Value& key) {
    if (const auto* s = key.If<std::string>()) return *s;
    if (const auto* n = key.If<double>()) return text::FormatG(*n);
    return {};
  }

  Runtime& r_;
  int64_t produced_ = 0;
};

}  // namespace

Result<json::Value> PlainValue(Runtime& r, const luau::Value& value) { return Plainer(r).Convert(value, 0); }

namespace {

bool container(const json::Value& v) { return v.IsArray() || v.IsObject(); }

luau::Table tableFor(luau::State& s, const json::Value& v) {
  const size_t n = v.IsArray() ? v.Items().size() : v.Members().size();
  const int hint = static_cast<int>(std::min<size_t>(n, 1 << 24));
  return v.IsArray() ? s.CreateTable(hint, 0) : s.CreateTable(0, hint);
}

Result<luau::Value> scalar(const json::Value& v) {
  switch (v.GetKind()) {
    case json::Value::Kind::Bool:
      return luau::Value(v.AsBool());
    case json::Value::Kind::Number: {
      TRY(const double n, text::ParseFloat(v.Text()));
      return luau::Value(n);
    }
    case json::Value::Kind::String:
      return luau::Value(v.Text());
    default:
      return luau::Value();
  }
}

}  // namespace

// Level by level with a stack of its own: the depth is the text's.
Result<luau::Value> FromJson(luau::State& s, const json::Value& value) {
  if (!container(value)) return scalar(value);
  struct Level {
    const json::Value* v;
    luau::Table t;
    size_t next = 0;
  };
  const luau::Table top = tableFor(s, value);
  std::vector<Level> stack{{&value, top}};
  while (!stack.empty()) {
    Level& level = stack.back();
    const bool array = level.v->IsArray();
    const size_t size = array ? level.v->Items().size() : level.v->Members().size();
    if (level.next == size) {
      stack.pop_back();
      continue;
    }
    const size_t i = level.next++;
    const json::Value& child = array ? level.v->Items()[i] : level.v->Members()[i].Val;
    luau::Value converted;
    std::optional<luau::Table> nested;
    if (container(child)) {
      nested = tableFor(s, child);
      converted = *nested;
    } else {
      TRY(converted, scalar(child));
    }
    // A nil element leaves a hole; a later member of the same name wins, and nil removes it.
    if (array)
      level.t.RawSetInt(static_cast<int>(std::min<size_t>(i + 1, 1 << 30)), converted);
    else
      level.t.RawSetString(level.v->Members()[i].Key, converted);
    if (nested) stack.push_back({&child, *nested});
  }
  return luau::Value(top);
}

void DataMethods::Define(Runtime& r) {
  using dm::InstanceRef;
  using luau::State;
  r.Def("HttpService", {{"JSONEncode",
                         [&r](State& s, const InstanceRef&) {
                           auto plain = r.Plain(s.CheckAny(2));
                           if (!plain) s.RaiseError("{}", plain.error().Text());
                           auto text = json::Write(*plain, json::kCompact);
                           if (!text) s.RaiseError("{}", text.error().Text());
                           return s.Return(*text);
                         }},
                        {"JSONDecode",
                         [](State& s, const InstanceRef&) {
                           // Scripts' own encodings nest at most 65 levels; deeper text is refused
                           // before it costs native stack.
                           auto parsed = json::Parse(s.CheckStringView(2), {.MaxDepth = kMaxJsonDepth});
                           if (!parsed) s.RaiseError("Can't parse JSON");
                           auto value = FromJson(s, *parsed);
                           if (!value) s.RaiseError("Can't parse JSON");
                           return s.Return(*value);
                         }},
                        {"GenerateGUID", [this](State& s, const InstanceRef&) {
                           const uint64_t n = ++guid_;
                           std::string id = fmt::format("{:08X}-0000-4000-8000-{:012X}", n, n * 7919);
                           if (s.OptBool(2, true)) id = "{" + id + "}";
                           return s.Return(id);
                         }}});
}

}  // namespace tarvik::script
