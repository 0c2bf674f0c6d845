// A mod's changes to one data table of its base, without copying the table: a delta file
// data/<table>.delta.toml with entries that add records, set fields of existing ones, or extend
// their lists. Records pass through their JSON form as generic values, so one application
// serves every record type that lists its fields.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "foundation/json/json.h"

namespace tarvik::stack {

struct Delta {
  std::vector<json::Value> Set;     // changes to existing records
  std::vector<json::Value> Add;     // new records, each from scratch or copied `from` another
  std::vector<json::Value> Extend;  // appends to the lists of existing records
  static constexpr auto Fields(auto& f) {
    return f("set", &Delta::Set), f("add", &Delta::Add), f("extend", &Delta::Extend);
  }
};

// data/<table>.delta.toml in the folder; nothing (and no error) when the file is missing.
Result<std::optional<Delta>> ReadDelta(const files::Path& folder, std::string_view table);

// A current value with a new one laid over: tables merge key by key, anything else is replaced.
json::Value Merge(const json::Value& current, const json::Value& update);
// A current value (null: absent) with a list appended, or a table of such appends.
Result<json::Value> Extend(const json::Value& current, const json::Value& add);

// An entry's number (`id`, `from`): an integer, or a finite float with no fraction that fits 64
// bits; nothing otherwise.
std::optional<int64_t> EntryNumber(const json::Value* value);

namespace detail {

// The table a delta is applied to, seen through the records' JSON form.
class Table {
 public:
  virtual ~Table() = default;
  virtual bool Has(int64_t id) const = 0;
  // The record's generic form; an empty record's when `id` is nothing.
  virtual Result<json::Value> AsValue(std::optional<int64_t> id) const = 0;
  // Reads the generic form back strictly into a record and stores it under the id.
  virtual Result<void> Store(int64_t id, const json::Value& value) = 0;
};

Result<void> apply(Table& table, std::string_view name, const Delta& delta);
Result<json::Value> parseValue(const Result<std::string>& encoded);
Result<std::string> writeValue(const json::Value& value);

template <class Record>
class RecordTable final : public Table {
 public:
  explicit RecordTable(std::map<int64_t, Record>& records) : records_(records) {}
  bool Has(int64_t id) const override { return records_.contains(id); }
  Result<json::Value> AsValue(std::optional<int64_t> id) const override {
    return parseValue(json::Encode(id ? records_.at(*id) : Record{}));
  }
  Result<void> Store(int64_t id, const json::Value& value) override {
    TRY(const std::string encoded, writeValue(value));
    TRY(Record record, json::Decode<Record>(encoded, {.Strict = true}));
    records_[id] = std::move(record);
    return {};
  }

 private:
  std::map<int64_t, Record>& records_;
};

}  // namespace detail

// The table with the delta applied: adds first, then sets, then extends, each in file order,
// each entry seeing what the entries before it made. Messages begin "<name>: add[0]: ". The
// input is not changed, and the first failure returns no table.
template <class Record>
Result<std::map<int64_t, Record>> Apply(const std::map<int64_t, Record>& records, std::string_view name,
                                        const Delta& delta) {
  std::map<int64_t, Record> result = records;
  detail::RecordTable<Record> table(result);
  TRY_VOID(detail::apply(table, name, delta));
  return result;
}

}  // namespace tarvik::stack
