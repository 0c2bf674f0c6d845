// JSON text read straight into script values, for HttpService:JSONDecode. Scripts choose the
// text, and a few bytes of it make a value, so the reader builds the tables as it goes (no
// second copy of the document outside the engine, whose memory ceiling then bounds it) and
// charges the running budget one step for each value made and one for each kBytesPerStep bytes
// read, stopping when the budget ends. Strings are read as the program's JSON reader reads them.
// Data already parsed (a kept value, a layout) is turned into tables under the same charges.
#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/json/strings.h"
#include "foundation/text/numbers.h"
#include "scripting/script/method_sets.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {
namespace {

// Values made between two charges, so the clock is read often enough on any text.
constexpr int64_t kValuesPerCharge = 256;

class Reader {
 public:
  Reader(std::string_view text, dm::Budget& budget) : text_(text), budget_(budget) {}

  // Nothing when the text is not JSON, or nests deeper than kMaxJsonDepth; the budget's end is
  // the error of kind kOutOfBudget.
  Result<std::optional<luau::Value>> Run(luau::State& s) {
    skipSpace();
    std::optional<luau::Value> top;
    if (!value(s, top)) return fault();
    while (!open_.empty()) {
      if (!step(s)) return fault();
    }
    skipSpace();
    if (at_ != text_.size()) return std::optional<luau::Value>();
    if (!charge(0)) return Fail(dm::kOutOfBudget, "the script's budget ended");
    return top;
  }

 private:
  struct Open {
    luau::Table table;
    bool array;
    bool first = true;
    int next = 1;  // the next array index
  };

  Result<std::optional<luau::Value>> fault() {
    if (ended_) return Fail(dm::kOutOfBudget, "the script's budget ended");
    return std::optional<luau::Value>();
  }

  bool charge(int64_t values) {
    made_ += values;
    if (made_ < kValuesPerCharge && at_ - chargedAt_ < kValuesPerCharge * kBytesPerStep) return true;
    const auto bytes = static_cast<int64_t>(at_ - chargedAt_);
    chargedAt_ += static_cast<size_t>(bytes - bytes % kBytesPerStep);
    const int64_t steps = made_ + bytes / kBytesPerStep;
    made_ = 0;
    if (budget_.Charge(steps)) return true;
    ended_ = true;
    return false;
  }

  // One more member or element of the innermost open container, or its end.
  bool step(luau::State& s) {
    Open& open = open_.back();
    skipSpace();
    if (at_ >= text_.size()) return false;
    if (text_[at_] == (open.array ? ']' : '}')) {
      ++at_;
      open_.pop_back();
      return true;
    }
    if (!open.first) {
      if (text_[at_] != ',') return false;
      ++at_;
      skipSpace();
    }
    open.first = false;
    std::string key;
    if (!open.array) {
      if (at_ >= text_.size() || text_[at_] != '"' || !string(key)) return false;
      skipSpace();
      if (at_ >= text_.size() || text_[at_] != ':') return false;
      ++at_;
      skipSpace();
    }
    // value() may open a container and so move open_: take what is needed first.
    const luau::Table table = open.table;
    const bool array = open.array;
    const int index = open.next < (1 << 30) ? open.next++ : open.next;
    std::optional<luau::Value> item;
    if (!value(s, item)) return false;
    // A null element leaves a hole; a later member of the same name wins, and null removes it.
    if (array) {
      table.RawSetInt(index, *item);
    } else {
      table.RawSetString(key, *item);
    }
    return true;
  }

  // A scalar, or a new container that is opened; nil for null.
  bool value(luau::State& s, std::optional<luau::Value>& out) {
    if (at_ >= text_.size() || !charge(1)) return false;
    const char c = text_[at_];
    if (c == '{' || c == '[') {
      if (static_cast<int>(open_.size()) >= kMaxJsonDepth) return false;
      ++at_;
      luau::Table table = s.NewTable();
      open_.push_back({table, c == '['});
      out = luau::Value(table);
      return true;
    }
    if (c == '"') {
      std::string text;
      if (!string(text)) return false;
      out = luau::Value(std::move(text));
      return true;
    }
    if (word("true")) {
      out = luau::Value(true);
    } else if (word("false")) {
      out = luau::Value(false);
    } else if (word("null")) {
      out = luau::Value();
    } else {
      auto n = number();
      if (!n) return false;
      out = luau::Value(*n);
    }
    return true;
  }

  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  std::optional<double> number() {
    const size_t begin = at_;
    const auto digit = [&] { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; };
    const auto digits = [&] {
      if (!digit()) return false;
      while (digit()) ++at_;
      return true;
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return std::nullopt;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return std::nullopt;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return std::nullopt;
    }
    auto parsed = text::ParseFloat(text_.substr(begin, at_ - begin));
    if (!parsed) return std::nullopt;
    return *parsed;
  }

  // At the opening quote.
  bool string(std::string& out) {
    ++at_;
    return json::ReadString(text_, at_, out) == json::StringStop::Closed;
  }

  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  std::string_view text_;
  dm::Budget& budget_;
  size_t at_ = 0;
  size_t chargedAt_ = 0;
  int64_t made_ = 0;
  bool ended_ = false;
  std::vector<Open> open_;
};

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
  int64_t made = 0, bytes = 0;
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
    if (++made % kValuesPerCharge == 0) {
      if (!s.Vm().Charge(kValuesPerCharge + bytes / kBytesPerStep))
        return Fail(dm::kOutOfBudget, "the script's budget ended");
      bytes = 0;
    }
    luau::Value converted;
    std::optional<luau::Table> nested;
    if (container(child)) {
      nested = tableFor(s, child);
      converted = *nested;
    } else {
      TRY(converted, scalar(child));
      bytes += static_cast<int64_t>(child.Text().size());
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

Result<std::optional<luau::Value>> DecodeJson(luau::State& s, std::string_view text, dm::Budget& budget) {
  return Reader(text, budget).Run(s);
}

}  // namespace tarvik::script
