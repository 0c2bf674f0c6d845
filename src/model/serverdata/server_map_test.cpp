/*
 * Checks the rules computed from map, creature, spell, quest and crafting records, with small
 * records built in place. The cases sit on the edges: overlapping areas, limits of 0, spans over
 * midnight and amounts below 1.
 */
#include "model/serverdata/server_map.h"

#include <gtest/gtest.h>

#include "model/serverdata/creature.h"
#include "model/serverdata/item.h"
#include "model/serverdata/quest.h"
#include "model/serverdata/spell.h"

namespace tarvik::serverdata {
namespace {

TEST(ServerMap, FirstAreaThatHoldsTheTileWins) {
  ServerMap map;
  map.Info.Name = "field";
  map.Areas = {{.X = 1, .Y = 1, .W = 10, .H = 10, .Info = {.Name = "first"}},
               {.X = 5, .Y = 5, .W = 10, .H = 10, .Info = {.Name = "second"}}};
  // Tile (6, 6) lies in both rectangles, so the order of Areas decides; (12, 12) is past the first
  // one's 10 by 10 tiles and falls to the second.
  EXPECT_EQ(map.AreaAt(6, 6), 1);
  EXPECT_EQ(map.InfoAt(6, 6).Name, "first");
  EXPECT_EQ(map.AreaAt(12, 12), 2);
  EXPECT_EQ(map.InfoAt(12, 12).Name, "second");
  EXPECT_EQ(map.AreaAt(30, 30), 0);
  EXPECT_EQ(map.InfoAt(30, 30).Name, "field");
}

TEST(MapInfo, AdmitsInOrder) {
  MapInfo party{.Party = 2};
  EXPECT_FALSE(party.Admits(10, false, "", 0)) << "alone counts as a party of 1";
  EXPECT_TRUE(party.Admits(10, false, "", 2));
  MapInfo levels{.MinLevel = 5};
  EXPECT_TRUE(levels.Admits(500, false, "", 0)) << "maxLevel 0 is no limit";
  EXPECT_FALSE(levels.Admits(4, false, "", 0));
  levels.MaxLevel = 9;
  EXPECT_FALSE(levels.Admits(10, false, "", 0));
  MapInfo guarded{.NewbiesOnly = true, .Faction = "royal"};
  // The first two calls each break just one rule, the newbie mark and then the faction; the third
  // meets both.
  EXPECT_FALSE(guarded.Admits(1, false, "royal", 1));
  EXPECT_FALSE(guarded.Admits(1, true, "chaos", 1));
  EXPECT_TRUE(guarded.Admits(1, true, "royal", 1));
}

TEST(Hours, OpenOverMidnightAndHourZeroIsTwentyFour) {
  const Hours night{22, 6};
  for (int hour : {23, 0, 6, 22}) EXPECT_TRUE(night.Open(hour)) << hour;
  EXPECT_FALSE(night.Open(12));
  // Only the asked hour is turned from 0 into 24, not From, so hour 0 falls outside 0 to 6 while 3
  // is inside.
  const Hours morning{0, 6};
  EXPECT_FALSE(morning.Open(0));
  EXPECT_TRUE(morning.Open(3));
}

TEST(Records, DropOddsDebuffAndCount) {
  NPCLoot loot{.Drops = {{.Chance = 150}}};
  EXPECT_EQ(loot.DropOdds(0), 100);
  // The same chance of 30 is scaled by 1/3, 2/3 and 3/3.
  loot = {.Drops = {{.Chance = 30}, {.Chance = 30}, {.Chance = 30}}, .DropsFromRandom = true};
  EXPECT_DOUBLE_EQ(loot.DropOdds(0), 10);
  EXPECT_DOUBLE_EQ(loot.DropOdds(1), 20);
  EXPECT_DOUBLE_EQ(loot.DropOdds(2), 30);

  auto spellOf = [](std::vector<Effect> effects) {
    Spell spell;
    spell.Effects = std::move(effects);
    return spell;
  };
  // Blind comes first and would make it a debuff, so this shows that a later lowering of health
  // still overrules it.
  EXPECT_FALSE(spellOf({{.Kind = "blind"}, {.Kind = "lower", .Stat = "health"}}).Debuff());
  EXPECT_TRUE(spellOf({{.Kind = "lower", .Stat = "mana"}}).Debuff());
  EXPECT_TRUE(spellOf({{.Kind = "poison"}, {.Kind = "raise", .Stat = "mana"}}).Debuff());
  EXPECT_FALSE(spellOf({{.Kind = "raise", .Stat = "health"}}).Debuff());
  EXPECT_FALSE(spellOf({}).Debuff());

  EXPECT_EQ(QuestStep{.Amount = 0}.Count(), 1);
  EXPECT_EQ(QuestStep{.Amount = -3}.Count(), 1);
  EXPECT_EQ(QuestStep{.Amount = 5}.Count(), 5);

  EXPECT_TRUE(Crafting{}.IsZero());
  // A single material is enough, even with all the numbers at 0.
  EXPECT_FALSE((Crafting{.Materials = {{1, 1}}}.IsZero()));
  EXPECT_FALSE(Crafting{.Recipe = 4}.IsZero());
}

}  // namespace
}  // namespace tarvik::serverdata
