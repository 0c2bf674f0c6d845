// Questions that tie a game's server data to its rules: whether every currency that creatures
// sell in and items are priced in is declared by the trade rules, and which creatures the data
// places in the world. They only read.
#pragma once

#include <cstdint>
#include <set>

#include "foundation/error/error.h"
#include "model/rules/faction.h"
#include "model/rules/survival.h"
#include "model/serverdata/server.h"

namespace tarvik::serverrules {

// The first undeclared currency: creatures in increasing number, then items in increasing
// number with their price keys in byte order.
Result<void> CheckCurrencies(const serverdata::Server& server, const rules::Trade& trade);

// The creatures placed on any map, by placement or spawn area, and at the faction posts.
std::set<int64_t> PlacedNPCs(const serverdata::Server& server, const rules::Faction& faction);

}  // namespace tarvik::serverrules
