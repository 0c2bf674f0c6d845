/*
 * Builds small server data and rules in memory, then checks the exact error text and the exact set
 * of placed creatures. The currency test edits one server step by step, so each expectation
 * depends on the edits before it.
 */
#include "model/serverrules/serverrules.h"

#include <gtest/gtest.h>

namespace tarvik::serverrules {
namespace {

TEST(CheckCurrencies, NamesTheFirstUndeclared) {
  rules::Trade trade;
  trade.Currencies["gems"] = {};
  serverdata::Server server;
  // Entered out of order: 3 is still reported before 7, while 1 (declared) and 2 (empty) pass.
  server.NPCs.emplace();
  (*server.NPCs)[7].Currency = "shells";
  (*server.NPCs)[3].Currency = "beads";
  (*server.NPCs)[1].Currency = "gems";
  (*server.NPCs)[2].Currency = "";
  EXPECT_EQ(CheckCurrencies(server, trade).error().Text(),
            "npc 3 sells in \"beads\", a currency the base does not declare (rules/trade.toml currencies)");

  server.NPCs->erase(3);
  server.NPCs->erase(7);
  // The creatures left now pass, so the items are reached. Of item 9's two undeclared keys, coins
  // sorts before diamonds.
  server.Items.emplace();
  (*server.Items)[9].Prices = {{"diamonds", 1}, {"coins", 2}};
  (*server.Items)[4].Prices = {{"gems", 1}};
  EXPECT_EQ(
      CheckCurrencies(server, trade).error().Text(),
      "item 9 has a price in \"coins\", a currency the base does not declare (rules/trade.toml currencies)");

  trade.Currencies["coins"] = {};
  trade.Currencies["diamonds"] = {"Diamonds"};
  EXPECT_TRUE(CheckCurrencies(server, trade));
  EXPECT_TRUE(CheckCurrencies(serverdata::Server{}, rules::Trade{}));
}

TEST(PlacedNPCs, ASetOverMapsAndPosts) {
  auto map = [](const std::vector<int64_t>& placed, const std::vector<int64_t>& spawned) {
    auto m = std::make_shared<serverdata::ServerMap>();
    for (int64_t npc : placed) m->NPCs.push_back({.NPC = npc});
    for (int64_t npc : spawned) m->Spawns.push_back({.NPC = npc});
    return std::shared_ptr<const serverdata::ServerMap>(m);
  };
  serverdata::Server server;
  server.Maps[1] = map({5, 6}, {8});
  server.Maps[2] = map({5}, {});
  // The null map adds nothing, and 5, on two maps and at a post, counts once.
  server.Maps[3] = nullptr;
  rules::Faction faction;
  faction.Posts = {{.NPC = 5}, {.NPC = 12}};
  EXPECT_EQ(PlacedNPCs(server, faction), (std::set<int64_t>{5, 6, 8, 12}));
}

}  // namespace
}  // namespace tarvik::serverrules
