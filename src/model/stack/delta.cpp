/*
 * Turns each delta entry into a change of one record's generic JSON form: the start record is
 * fetched, the entry's fields are folded in by Merge or Extend, and the table reads the result
 * back into its own type. The record type is reached only through detail::Table. Entries are
 * stored one by one, so a failure leaves the earlier ones in the table; the Apply template passes
 * in a copy and drops it then.
 */
#include "model/stack/delta.h"

#include <cmath>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/text/numbers.h"
#include "foundation/toml/toml.h"

namespace tarvik::stack {

namespace {

// Stands for a missing key, so that member can return a reference either way. Being null, it is
// replaced by Merge and taken by Extend as nothing there yet.
const json::Value kAbsent;

const json::Value& member(const json::Value& table, std::string_view key) {
  const json::Value* found = table.Find(key);
  return found != nullptr ? *found : kAbsent;
}

enum class Op { kAdd, kSet, kExtend };

struct Step {
  Op op;
  std::string_view name;
  // A pointer to one of Delta's three lists, which lets a single loop run all the steps.
  const std::vector<json::Value> Delta::* entries;
};

// Adds run first, whatever the file's order, so that sets and extends may change new records.
constexpr Step kSteps[] = {
    {Op::kAdd, "add", &Delta::Add},
    {Op::kSet, "set", &Delta::Set},
    {Op::kExtend, "extend", &Delta::Extend},
};

Result<void> applyEntry(detail::Table& table, std::string_view label, Op op, const json::Value& entry) {
  const std::optional<int64_t> id = EntryNumber(entry.Find("id"));
  if (!id || *id <= 0) return Fail("{}: want a positive id", label);
  std::optional<int64_t> start;
  if (op == Op::kAdd) {
    if (table.Has(*id)) return Fail("{}: {} exists already; set changes it", label, *id);
    // Without `from`, start stays empty and the new record begins as a default one.
    start = EntryNumber(entry.Find("from"));
    if (start && !table.Has(*start)) return Fail("{}: from {}, which does not exist", label, *start);
  } else {
    if (!table.Has(*id)) return Fail("{}: {} does not exist; add makes it", label, *id);
    start = id;
  }
  TRY(json::Value record, table.AsValue(start).transform_error(Wrap(std::string(label))));
  for (const json::Member& field : entry.Members()) {
    // These keys steer the entry and are not copied into the record. In set and extend, `from` is
    // handled like any other field.
    if (field.Key == "id" || (op == Op::kAdd && field.Key == "from")) continue;
    // Refers into record, so it must not be used after Set; both branches finish the new value
    // first.
    const json::Value& current = member(record, field.Key);
    if (op == Op::kExtend) {
      TRY(json::Value extended,
          Extend(current, field.Val).transform_error(Wrap(fmt::format("{}: {}", label, field.Key))));
      record.Set(field.Key, std::move(extended));
    } else {
      record.Set(field.Key, Merge(current, field.Val));
    }
  }
  // The table's strict reading happens here, so a field the record type does not know fails under
  // this entry's label.
  return table.Store(*id, record).transform_error(Wrap(std::string(label)));
}

}  // namespace

std::optional<int64_t> EntryNumber(const json::Value* value) {
  if (value == nullptr || !value->IsNumber()) return std::nullopt;
  const std::string& digits = value->Text();
  // Text with a fraction, an exponent, nan or inf takes the float path. Plain integers must not:
  // 9007199254740993 would be rounded as a double.
  if (digits.find_first_of(".eEnNiI") == std::string::npos) {
    auto integer = text::ParseInt(digits);
    return integer ? std::optional<int64_t>(*integer) : std::nullopt;
  }
  auto real = text::ParseFloat(digits);
  // 2^63 itself does not fit; every double below it with no fraction does.
  constexpr double kLimit = 9223372036854775808.0;
  // The range is tested before the cast, which is undefined for values that do not fit. So 1e3
  // gives 1000, 1.5 gives nothing, and -2^63 is still accepted.
  if (!real || !std::isfinite(*real) || std::trunc(*real) != *real || *real >= kLimit || *real < -kLimit) {
    return std::nullopt;
  }
  return static_cast<int64_t>(*real);
}

// Keys the update leaves out keep their values: {a: 1, b: {c: 2}} with {b: {d: 3}} gives {a: 1, b:
// {c: 2, d: 3}}. Lists are replaced, not joined.
json::Value Merge(const json::Value& current, const json::Value& update) {
  if (!current.IsObject() || !update.IsObject()) return update;
  json::Value merged = current;
  for (const json::Member& field : update.Members())
    merged.Set(field.Key, Merge(member(current, field.Key), field.Val));
  return merged;
}

// Descends through tables until it meets lists: [1] extended by [2, 3] gives [1, 2, 3]. A plain
// value is refused at any depth, even where nothing exists yet.
Result<json::Value> Extend(const json::Value& current, const json::Value& add) {
  if (add.IsObject()) {
    if (!current.IsNull() && !current.IsObject()) return Fail("not a table to extend");
    json::Value extended = current.IsNull() ? json::Value::Object() : current;
    for (const json::Member& field : add.Members()) {
      // Each level puts its key before the message, so a nested failure spells out the path to it.
      TRY(json::Value value, Extend(member(extended, field.Key), field.Val).transform_error(Wrap(field.Key)));
      extended.Set(field.Key, std::move(value));
    }
    return extended;
  }
  if (add.IsArray()) {
    if (!current.IsNull() && !current.IsArray()) return Fail("not a list to extend");
    std::vector<json::Value> items = current.Items();
    items.insert(items.end(), add.Items().begin(), add.Items().end());
    return json::Value::Array(std::move(items));
  }
  return Fail("extend takes lists, or tables of lists");
}

Result<std::optional<Delta>> ReadDelta(const files::Path& folder, std::string_view table) {
  const std::string name = fmt::format("data/{}.delta.toml", table);
  auto bytes = files::ReadBeneath(folder, name, files::kTomlCap);
  if (!bytes) {
    if (bytes.error().Is(kNotFound)) return std::optional<Delta>();
    return Fail(bytes.error());
  }
  TRY(Delta delta, toml::Decode<Delta>(*bytes).transform_error(Wrap(name)));
  return std::optional<Delta>(std::move(delta));
}

namespace detail {

Result<void> apply(Table& table, std::string_view name, const Delta& delta) {
  for (const Step& step : kSteps) {
    const std::vector<json::Value>& entries = delta.*step.entries;
    for (size_t j = 0; j < entries.size(); ++j) {
      // The index counts within its own list, so the first add and the first set are add[0] and
      // set[0].
      TRY_VOID(applyEntry(table, fmt::format("{}: {}[{}]", name, step.name, j), step.op, entries[j]));
    }
  }
  return {};
}

// Takes the whole Result so that a failed encoding comes back as this function's own error.
Result<json::Value> parseValue(const Result<std::string>& encoded) {
  if (!encoded) return Fail(encoded.error());
  return json::Parse(*encoded);
}

Result<std::string> writeValue(const json::Value& value) { return json::Write(value); }

}  // namespace detail

}  // namespace tarvik::stack
