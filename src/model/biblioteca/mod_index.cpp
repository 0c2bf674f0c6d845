/*
 * Reads and writes one data set's index as JSON and answers lookups in both directions.
 * LoadModIndex decodes the record, IDOf reads its map directly, and Graphic reads a reverse map
 * derived from it at the first call. Mods picks the index by data-set name and passes the question
 * on.
 */
#include "model/biblioteca/mod_index.h"

#include <algorithm>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/json/budget.h"
#include "foundation/json/json.h"

namespace tarvik::biblioteca {

std::optional<int64_t> ModIndex::Graphic(std::string_view id) const {
  Reverse& reverse = *reverse_;
  // Concurrent first callers wait here until one of them has built the map. It is not built again,
  // so Graphics must be complete before the first call: a number added later is found by IDOf but
  // not here.
  std::call_once(reverse.once, [&] {
    for (const auto& [number, shown] : Graphics) reverse.numbers[shown].push_back(number);
    for (auto& [shown, numbers] : reverse.numbers) std::sort(numbers.begin(), numbers.end());
  });
  const auto it = reverse.numbers.find(id);
  if (it == reverse.numbers.end() || it->second.empty()) return std::nullopt;
  // With 3 and 7 both showing the id, the list is 3, 7 and the answer is 3.
  return it->second.front();
}

std::optional<ID> ModIndex::IDOf(int64_t graphic) const {
  const auto it = Graphics.find(graphic);
  if (it == Graphics.end()) return std::nullopt;
  return it->second;
}

Result<void> ModIndex::Save(const files::Path& path) const {
  TRY(const std::string text, json::Encode(*this, json::kCompact));
  if (path.has_parent_path()) TRY_VOID(files::MakeFolders(path.parent_path()));
  return files::WriteInPlace(path, text);
}

Result<ModIndex> LoadModIndex(const files::Path& path) {
  // A bare file name has an empty parent, so the current folder is named outright.
  const files::Path folder = path.has_parent_path() ? path.parent_path() : files::Path(".");
  return LoadModIndex(folder, files::ToUtf8(path.filename()));
}

Result<ModIndex> LoadModIndex(const files::Path& root, std::string_view name) {
  // A read failure is the system's own; only a file that does not decode names the library.
  TRY(const std::string text, files::ReadBeneath(root, name, files::kDataCap));
  return json::Decode<ModIndex>(text, {.MaxDecoded = json::kFileBudget}).transform_error([&](const Error& e) {
    return e.Wrap("biblioteca: " + files::SlashText(root / name));
  });
}

std::optional<int64_t> Mods::Graphic(std::string_view mod, std::string_view id) const {
  const auto it = Indexes.find(mod);
  if (it == Indexes.end()) return std::nullopt;
  return it->second.Graphic(id);
}

std::optional<ID> Mods::IDOf(std::string_view mod, int64_t graphic) const {
  const auto it = Indexes.find(mod);
  if (it == Indexes.end()) return std::nullopt;
  return it->second.IDOf(graphic);
}

}  // namespace tarvik::biblioteca
