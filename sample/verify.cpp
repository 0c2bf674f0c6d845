#include "sample/verify.h"

#include "model/content/shared.h"
#include "model/rules/rules.h"
#include "model/schema/schema.h"
#include "model/serverdata/server.h"
#include "model/texts/texts.h"

namespace tarvik::sample {

Result<void> VerifyBase(const files::Path& folder) {
  TRY(const auto shared, content::LoadShared(folder));
  if (shared.Content.Maps.size() < 3)
    return Fail("shared content: {} maps, want 3", shared.Content.Maps.size());
  TRY(const auto server, serverdata::LoadServerData(folder));
  if (server.Maps.size() != shared.Content.Maps.size())
    return Fail("server maps: {} of {}", server.Maps.size(), shared.Content.Maps.size());
  TRY(const auto texts, texts::LoadTexts(folder, "es"));
  TRY(auto schema, schema::LoadSchema(folder));
  TRY(auto rules, rules::LoadRules(folder));
  TRY_VOID(rules.Resolve(schema).transform_error(Wrap("rules")));
  TRY_VOID(rules::Check(rules));
  return {};
}

}  // namespace tarvik::sample
