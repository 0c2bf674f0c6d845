/*
 * Decodes the data file into a JSON tree, edits a few values in place and writes the tree back in
 * one fixed form. Both entry points share decodeData and kDataForm, so they accept the same input
 * and give the same layout. The mapping is called once for each nonzero integer found, items
 * before spells, each table in ascending key order.
 */
#include "model/packs/remap.h"

#include "foundation/json/budget.h"
#include "foundation/json/json.h"
#include "foundation/text/numbers.h"

namespace tarvik::packs {
namespace {

constexpr json::WriteOptions kDataForm{.Indent = 1, .FinalNewline = true};
constexpr int kMaxDepth = 256;

Result<json::Value> decodeData(std::string_view bytes) {
  TRY(json::Value root,
      json::Parse(bytes, {.AllowTrailing = true, .MaxDepth = kMaxDepth, .MaxDecoded = json::kFileBudget})
          .transform_error(Wrap("server/data.json")));
  if (!root.IsObject()) return Fail("server/data.json: want an object, got {}", root.Describe());
  return root;
}

void translate(json::Value& object, std::string_view key, const NumberMapping& mapping, int64_t& missing) {
  json::Value* value = object.Find(key);
  if (value == nullptr || !value->IsNumber()) return;
  // Reads the number's text, so 9007199254740993 stays exact. 12.5 and 1e3 are not integers to
  // ParseInt and stay as written, and 0 is kept without asking the mapping.
  const Result<int64_t> number = text::ParseInt(value->Text());
  if (!number.has_value() || *number == 0) return;
  const std::optional<int64_t> mapped = mapping(*number);
  if (!mapped) ++missing;
  object.Set(key, json::Value::Integer(mapped.value_or(0)));
}

// The object members of an object member, in ascending key order.
template <class Visit>
void eachObjectIn(json::Value& root, std::string_view key, Visit&& visit) {
  json::Value* table = root.Find(key);
  if (table == nullptr || !table->IsObject()) return;
  for (const json::Member* member : json::SortedMembers(*table)) {
    // The pointers lead into the table itself, which is not const, so edits reach the tree. visit
    // must not add or remove members of the table, or the pointers still to be walked could go
    // stale.
    json::Value& value = const_cast<json::Value&>(member->Val);
    if (value.IsObject()) visit(value);
  }
}

}  // namespace

Result<Remapped> RemapData(std::string_view bytes, const NumberMapping& mapping) {
  TRY(json::Value root, decodeData(bytes));
  Remapped out;
  eachObjectIn(root, "items", [&](json::Value& item) {
    translate(item, "graphic", mapping, out.Missing);
    if (json::Value* sign = item.Find("sign"); sign != nullptr && sign->IsObject()) {
      translate(*sign, "graphic", mapping, out.Missing);
    }
  });
  eachObjectIn(root, "spells", [&](json::Value& spell) { translate(spell, "travel", mapping, out.Missing); });
  TRY(out.Bytes, json::Write(root, kDataForm));
  return out;
}

Result<std::string> SetCities(std::string_view bytes, int64_t map, int64_t x, int64_t y) {
  TRY(json::Value root, decodeData(bytes));
  if (json::Value* cities = root.Find("cities"); cities != nullptr && cities->IsObject()) {
    for (json::Member& city : cities->Members()) {
      // Replaces the whole value: a city's other keys are dropped, and one that was not an object
      // becomes one.
      city.Val = json::Value::Object({{"map", json::Value::Integer(map)},
                                      {"x", json::Value::Integer(x)},
                                      {"y", json::Value::Integer(y)}});
    }
  }
  return json::Write(root, kDataForm);
}

}  // namespace tarvik::packs
