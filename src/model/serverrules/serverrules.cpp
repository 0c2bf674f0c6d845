/*
 * Both functions walk tables of the server data in number order and keep nothing between calls.
 * The currency check stops at its first failure, while the creature gathering runs through all
 * maps and then the posts.
 */
#include "model/serverrules/serverrules.h"

#include "foundation/text/quote.h"

namespace tarvik::serverrules {

Result<void> CheckCurrencies(const serverdata::Server& server, const rules::Trade& trade) {
  auto declared = [&](const std::string& id) { return trade.Currencies.contains(id); };
  if (server.NPCs) {
    // An empty currency passes without a lookup, so such a creature needs no declaration. The
    // price keys of items get no such exemption.
    for (const auto& [number, npc] : *server.NPCs)
      if (!npc.Currency.empty() && !declared(npc.Currency))
        return Fail("npc {} sells in {}, a currency the base does not declare (rules/trade.toml currencies)",
                    number, text::Q(npc.Currency));
  }
  if (server.Items) {
    for (const auto& [number, item] : *server.Items)
      for (const auto& [currency, price] : item.Prices)
        if (!declared(currency))
          return Fail(
              "item {} has a price in {}, a currency the base does not declare (rules/trade.toml currencies)",
              number, text::Q(currency));
  }
  return {};
}

std::set<int64_t> PlacedNPCs(const serverdata::Server& server, const rules::Faction& faction) {
  std::set<int64_t> placed;
  for (const auto& [number, map] : server.Maps) {
    // A number can be held with a null map, which must be skipped before its lists are read.
    if (!map) continue;
    for (const auto& spawn : map->NPCs) placed.insert(spawn.NPC);
    for (const auto& area : map->Spawns) placed.insert(area.NPC);
  }
  for (const rules::Post& post : faction.Posts) placed.insert(post.NPC);
  return placed;
}

}  // namespace tarvik::serverrules
