// HttpService, and the plain data of script values that it and the data store write. Scripts
// choose the shape of what they hand over: a table that holds itself twice doubles the work at
// every level, so the conversion counts the values it makes and stops at a fixed number, charges
// its walk to the running budget, and holds the memory of what it builds (a table may hold one
// long string a million times) against the scripts' memory ceiling.
#include <fmt/format.h>

#include "foundation/json/json.h"
#include "foundation/text/floats.h"
#include "foundation/text/numbers.h"
#include "scripting/script/method_sets.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {
namespace {

constexpr int64_t kChargeEvery = 1024;

class Plainer {
 public:
  Plainer(Runtime& r, luau::Holding& held) : r_(r), held_(held) {}

  Result<json::Value> Convert(const luau::Value& value, int level) {
    if (++produced_ > kMaxPlainValues) return Fail("value too large to encode");
    if (produced_ % kChargeEvery == 0) {
      if (!r_.WorkBudget().Charge(kChargeEvery + bytes_ / kBytesPerStep))
        return Fail(dm::kOutOfBudget, "the script's budget ended");
      if (!held_.Hold(kChargeEvery * static_cast<int64_t>(sizeof(json::Value)))) return outOfMemory();
      bytes_ = 0;
    }
    if (level >= kMaxPlainDepth) return json::Value();
    switch (value.GetType()) {
      case luau::Type::Boolean:
        return json::Value::Bool(*value.If<bool>());
      case luau::Type::Number:
        return json::Value::Number(*value.If<double>());
      case luau::Type::String: {
        // Its copy here and its written form.
        const std::string& text = *value.If<std::string>();
        bytes_ += static_cast<int64_t>(text.size());
        if (!held_.Hold(2 * static_cast<int64_t>(text.size()))) return outOfMemory();
        return json::Value::String(text);
      }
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
    // A number key is named by the host's number text: 1234567, not 1.234567e+06.
    if (const auto* n = key.If<double>()) return text::FormatLuau(*n);
    return {};
  }

  static Unexpected outOfMemory() { return Fail(dm::kOutOfMemory, "not enough memory"); }

  Runtime& r_;
  luau::Holding& held_;
  int64_t produced_ = 0;
  int64_t bytes_ = 0;  // string bytes since the last charge
};

}  // namespace

Result<json::Value> PlainValue(Runtime& r, const luau::Value& value) {
  luau::Holding held(r.Vm());
  return Plainer(r, held).Convert(value, 0);
}

namespace {

// JSONEncode: the plain data and its text stay held until the text is the script's.
int encode(luau::State& s, Runtime& r) {
  luau::Holding held(r.Vm());
  auto plain = Plainer(r, held).Convert(s.CheckAny(2), 0);
  if (!plain) RaiseFailure(s, plain.error());
  auto text = json::Write(*plain, json::kCompact);
  if (!text) s.RaiseError("{}", text.error().Text());
  return s.Return(*text);
}

}  // namespace

void DataMethods::Define(Runtime& r) {
  using dm::InstanceRef;
  using luau::State;
  r.Def("HttpService", {{"JSONEncode", [&r](State& s, const InstanceRef&) { return encode(s, r); }},
                        {"JSONDecode",
                         [&r](State& s, const InstanceRef&) {
                           auto value = DecodeJson(s, s.CheckStringView(2), r.WorkBudget());
                           if (!value) RaiseFailure(s, value.error());
                           if (!*value) s.RaiseError("Can't parse JSON");
                           return s.Return(**value);
                         }},
                        {"GenerateGUID", [this](State& s, const InstanceRef&) {
                           const uint64_t n = ++guid_;
                           std::string id = fmt::format("{:08X}-0000-4000-8000-{:012X}", n, n * 7919);
                           if (s.OptBool(2, true)) id = "{" + id + "}";
                           return s.Return(id);
                         }}});
}

}  // namespace tarvik::script
