/*
 * Checks written data by loading it, and returns the first failure as the error. VerifyBase opens
 * a folder part by part and then as a whole base; VerifyStack lays a mod over a base and composes
 * the result. What was loaded is thrown away.
 */
#include "sample/verify.h"

#include <fmt/format.h>

#include "model/base/base.h"
#include "model/base/verify.h"
#include "model/content/shared.h"
#include "model/rules/rules.h"
#include "model/schema/schema.h"
#include "model/serverdata/server.h"
#include "model/stack/compose.h"
#include "model/stack/stack.h"
#include "model/texts/texts.h"
#include "model/uilayout/layout.h"

namespace tarvik::sample {

Result<void> VerifyBase(const files::Path& folder) {
  TRY(const auto shared, content::LoadShared(folder));
  if (shared.Content.Maps.size() < 3)
    return Fail("shared content: {} maps, want 3", shared.Content.Maps.size());
  TRY(const auto server, serverdata::LoadServerData(folder));
  // Only the number of maps is compared here, not which ones they are.
  if (server.Maps.size() != shared.Content.Maps.size())
    return Fail("server maps: {} of {}", server.Maps.size(), shared.Content.Maps.size());
  TRY(const auto texts, texts::LoadTexts(folder, "es"));
  TRY(auto schema, schema::LoadSchema(folder));
  TRY(auto rules, rules::LoadRules(folder));
  // Binds the rules to the schema just read, before Check looks at them.
  TRY_VOID(rules.Resolve(schema).transform_error(Wrap("rules")));
  TRY_VOID(rules::Check(rules));
  TRY(const auto layout, uilayout::Load(folder));
  // A layout equal to the built-in one is taken as no file, so a file that spells out exactly that
  // look fails as well.
  if (layout == uilayout::BuiltinLayout()) return Fail("ui/layout.toml: missing, the built-in look shows");
  // And as a base: the manifest, the listing against the disk, the counts it expects.
  TRY(const base::Base loaded, base::Load(folder));
  // Verify gives a list, so its problems are reported together, unlike the steps above.
  const std::vector<std::string> problems = base::Verify(loaded);
  if (!problems.empty()) return Fail("base: {}", fmt::join(problems, "; "));
  return {};
}

Result<void> VerifyStack(const files::Path& base, const files::Path& mod) {
  TRY(base::Base loaded, base::Load(base));
  TRY(const stack::Stack layered, stack::Open(std::move(loaded), {mod}));
  TRY(const auto shared, stack::ComposeShared(layered));
  // Layers can compose without the mod showing, so map 2 is looked for by its number.
  if (!shared.Maps.contains(2)) return Fail("stack: the mod's forest is missing");
  TRY(const auto texts, stack::ComposeTexts(layered, "es"));
  if (!texts.Notices.contains("welcome")) return Fail("stack: no welcome notice");
  TRY(const auto ui, stack::ComposeInterface(layered));
  (void)ui;
  return {};
}

}  // namespace tarvik::sample
