/*
 * Gathers the problems of a base into one list of text lines. Both public Verify overloads start
 * with the file differences and hand them to checkAll, which adds the rules' failure and the
 * counts that differ, then sorts. Counts and CheckRules stop at their first error and return it;
 * checkAll turns that error into a line, so the caller gets a list in every case.
 */
#include "model/base/verify.h"

#include <algorithm>

#include "foundation/files/file.h"
#include "model/content/shared.h"
#include "model/rules/rules.h"
#include "model/schema/schema.h"
#include "model/serverdata/server.h"

namespace tarvik::base {

namespace {

// A table that is not set counts as 0, so its name still appears among the counts.
int64_t sizeOf(const auto& table) { return table ? static_cast<int64_t>(table->size()) : 0; }

}  // namespace

Result<std::map<std::string, int64_t>> Counts(const files::Path& folder) {
  TRY(const content::LoadedShared shared, content::LoadShared(folder));
  std::map<std::string, int64_t> counts = {
      {"maps", static_cast<int64_t>(shared.Content.Maps.size())},
      {"grh", static_cast<int64_t>(shared.Content.Animations.Graphics.size())},
  };
  // Only a folder reported as not existing means "no server data"; any other trouble is read.
  auto server = files::LinkInfo(folder / "server");
  // The server names are left out here, not set to 0, and checkAll relies on that difference.
  if (!server && server.error().Is(kNotFound)) return counts;
  TRY(const serverdata::Server data, serverdata::LoadServerData(folder));
  counts["items"] = sizeOf(data.Items);
  counts["npcs"] = sizeOf(data.NPCs);
  counts["spells"] = sizeOf(data.Spells);
  counts["quests"] = static_cast<int64_t>(data.Quests.size());
  return counts;
}

Result<void> CheckRules(const files::Path& folder) {
  TRY(const schema::Schema schema, schema::LoadSchema(folder));
  TRY(rules::Rules rules, rules::LoadRules(folder));
  // The rules are bound to the schema before they are checked. Only a failure to bind gets the
  // "rules" prefix here; the loaders' errors pass on unchanged.
  TRY_VOID(rules.Resolve(schema).transform_error(Wrap("rules")));
  return rules::Check(rules);
}

namespace {

std::vector<std::string> checkAll(const Base& base, std::vector<std::string> problems) {
  if (!PlayersCopy(base.Dir)) {
    if (auto checked = CheckRules(base.Dir); !checked) problems.push_back(checked.error().Text());
  }
  const std::map<std::string, int64_t>& expect = base.Manifest.Assets.Expect;
  // Without expected counts the content is not loaded at all, so broken content goes unreported
  // here.
  if (!expect.empty()) {
    auto counts = Counts(base.Dir);
    // The content line ends the list unsorted, after the problems gathered before it.
    if (!counts) return problems.push_back("content: " + counts.error().Text()), problems;
    for (std::string_view name : kCountNames) {
      auto found = counts->find(std::string(name));
      auto wanted = expect.find(std::string(name));
      // Only a name present on both sides is compared. A manifest that expects 10 npcs gives no
      // problem for a folder without server data, because "npcs" is then not among the counts.
      if (found != counts->end() && wanted != expect.end() && found->second != wanted->second) {
        problems.push_back(fmt::format("count {}: {}, want {}", name, found->second, wanted->second));
      }
    }
  }
  std::sort(problems.begin(), problems.end());
  return problems;
}

}  // namespace

std::vector<std::string> Verify(const Base& base) { return checkAll(base, Verify(base.Files, base.Dir)); }

std::vector<std::string> Verify(const Base& base, const Files& scanned) {
  return checkAll(base, Compare(base.Files, scanned));
}

}  // namespace tarvik::base
