/*
 * Pins which rule files load and the exact message given for those that don't. A Case lists Edits
 * to an otherwise valid set of files; failure() applies them and returns the error text or
 * "(loaded)", and expectAll() compares that with the expected text. Checking stops at the first
 * problem, so a case with two bad values also pins which check comes first. The remaining tests
 * cover reading through a custom reader or a real folder, and the lookups that fill in defaults,
 * mostly on structs built by hand.
 */
#include "model/rules/rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/files/test_folder.h"
#include "model/rules/test_rules.h"

namespace tarvik::rules {
namespace {

// One change to one section file. The value is raw TOML, so a string carries its own quotes:
// "\"wakes\"" is the string wakes, while "60000" is a number.
struct Edit {
  const char* section;
  const char* key;
  const char* value;  // empty: drop the key
};

// Starts from fresh valid files on each call, so cases cannot influence one another. "(loaded)"
// cannot be mistaken for an error, because the failures of ReadRules begin with "rules: ".
std::string failure(const std::vector<Edit>& edits) {
  TestRules files;
  for (const Edit& e : edits) files.Set(e.section, e.key, e.value);
  auto rules = files.Read();
  return rules ? std::string("(loaded)") : rules.error().Text();
}

// Shows that the unedited TestRules are valid, which the tables of cases rely on: whatever message
// a case gets must come from its own edits.
TEST(Rules, ValidFilesLoadWithoutTheOptionalOnes) {
  auto rules = TestRules{}.Read();
  ASSERT_TRUE(rules) << rules.error().Text();
  EXPECT_FALSE(rules->Custom.has_value());
  // Unset, not merely empty: binding treats a missing classes table differently from one that
  // lists nobody.
  EXPECT_FALSE(rules->Bots.Classes.has_value());
  EXPECT_EQ(rules->Intervals.Attack, 100);
  EXPECT_FALSE(rules->Resolved());
  // Reading has already run the rules' own check, so the one thing left to report is the binding.
  EXPECT_EQ(Check(*rules).error().Text(), "the rules were never matched with the schema");
}

// The label in what appears only when a comparison fails; it has no part in the test itself.
struct Case {
  const char* what;
  std::vector<Edit> edits;
  const char* want;
};

// Uses EXPECT and not ASSERT, so one wrong message does not hide the cases after it.
void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(failure(c.edits), c.want) << c.what;
}

// Tries the limits from both sides: 60000 passes and 60001 fails. A dropped think_ms reads as 0
// and is refused, whereas arrow_ms may be 0 and fails only from -1 down.
TEST(Rules, IntervalsAndPace) {
  // In "pace in order" both clocks are too large and combat_clock_ms is reported although
  // use_clock_ms is edited first, so the order comes from the check. The last case drops attack_ms
  // and writes Attack_MS: it loads only because keys match regardless of case, as an unmatched key
  // would leave the interval at 0.
  expectAll({
      {"60000 passes", {{"intervals", "attack_ms", "60000"}}, "(loaded)"},
      {"60001",
       {{"intervals", "attack_ms", "60001"}},
       "rules: intervals.attack_ms = 60001: want between 1 and 60000"},
      {"0", {{"intervals", "think_ms", ""}}, "rules: intervals.think_ms = 0: want between 1 and 60000"},
      {"arrow 0 passes", {{"intervals", "arrow_ms", "0"}}, "(loaded)"},
      {"arrow -1",
       {{"intervals", "arrow_ms", "-1"}},
       "rules: intervals.arrow_ms = -1: want between 0 and 60000"},
      {"pace in order",
       {{"intervals", "use_clock_ms", "70000"}, {"intervals", "combat_clock_ms", "70000"}},
       "rules: intervals.combat_clock_ms = 70000: want between 0 and 60000"},
      {"combo least alone",
       {{"intervals", "combo_attack_least_ms", "100"}},
       "rules: intervals: a combo's least_ms needs its combo"},
      {"combo least with its combo",
       {{"intervals", "combo_attack_least_ms", "100"}, {"intervals", "combo_attack_after_spell_ms", "300"}},
       "(loaded)"},
      {"spell combo least alone",
       {{"intervals", "combo_spell_least_ms", "1"}},
       "rules: intervals: a combo's least_ms needs its combo"},
      {"key in another case", {{"intervals", "Attack_MS", "5"}, {"intervals", "attack_ms", ""}}, "(loaded)"},
  });
}

// A modifier must lie above 0 and not above 10, so 10 passes while 0 and 10.5 fail. NaN has its
// own case because it compares false with everything: a test written as "at most 0 or above 10"
// would let it through.
TEST(Rules, Combat) {
  // Names of acts are compared exactly, so "Attack" is refused although "attack" is in the list.
  // The class case writes evasion alone, and the message is about that 10.5, not about the five
  // modifiers left out.
  expectAll({
      {"meditating",
       {{"combat", "meditating_attack", "\"sleeps\""}},
       "rules: combat.meditating_attack \"sleeps\": want \"ignored\" or \"wakes\""},
      {"meditating wakes", {{"combat", "meditating_attack", "\"wakes\""}}, "(loaded)"},
      {"no luck", {{"combat", "luck", ""}}, "rules: combat.luck is empty"},
      {"capital act",
       {{"combat", "combat_mode", "[\"spell\", \"Attack\"]"}},
       "rules: combat.combat_mode: \"Attack\", want some of [attack arrow spell steal tame hide]"},
      {"luck 0",
       {{"combat", "luck", "[3, 0]"}},
       "rules: combat.luck has 0: every divisor must be at least 1"},
      {"class modifier 10.5",
       {{"combat", "classes.a", "{evasion = 10.5}"}},
       "rules: combat.classes.a: modifier 10.5: want more than 0 and at most 10"},
      {"default modifier 0",
       {{"combat", "default",
         "{evasion = 1, melee_attack = 1, ranged_attack = 1, melee_damage = 1, "
         "ranged_damage = 1, shield = 0}"}},
       "rules: combat.default: modifier 0: want more than 0 and at most 10"},
      {"default modifier nan",
       {{"combat", "default",
         "{evasion = nan, melee_attack = 1, ranged_attack = 1, melee_damage = 1, "
         "ranged_damage = 1, shield = 1}"}},
       "rules: combat.default: modifier NaN: want more than 0 and at most 10"},
      {"modifiers of 10",
       {{"combat", "default",
         "{evasion = 10, melee_attack = 10, ranged_attack = 10, melee_damage = 10, "
         "ranged_damage = 10, shield = 10}"}},
       "(loaded)"},
  });
}

// Each case breaks two sections at once, and the message must be the one of the section checked
// first: bots, then ai, then progress.
TEST(Rules, BotsAndAIComeBeforeProgress) {
  expectAll({
      {"ai before progress",
       {{"ai", "sight_x", "51"}, {"progress", "first_level_exp", ""}},
       "rules: ai: sight 51\u00d70 out of 0..50"},
      {"bots before ai",
       {{"bots", "default.weight", "-1"}, {"ai", "sight_x", "51"}},
       "rules: bots.default.weight = -1: want zero or more"},
  });
}

// With an exp_table the curve is not needed, so dropping exp_curve passes. The table may stay
// level but not fall: 100, 100, 300 loads, while 100, 200, 150 fails at entry 3, counted from one.
// It must also start at first_level_exp, which is why 99 fails.
TEST(Rules, Progress) {
  // A list of steps needs exactly one open end, its last step. Before that the levels must
  // strictly rise: below = 10 after below = 10 fails at step 2, as does up_to = 4 after up_to = 5.
  // A factor of exactly 1 is refused too.
  expectAll({
      {"first exp",
       {{"progress", "first_level_exp", "0"}},
       "rules: progress.first_level_exp must be positive"},
      {"curve with below",
       {{"progress", "exp_curve", "[{below = 5, factor = 2.0}]"}},
       "rules: progress.exp_curve must end with a step without below"},
      {"table ignores the curve",
       {{"progress", "exp_curve", ""}, {"progress", "exp_table", "[100, 100, 300]"}},
       "(loaded)"},
      {"table start",
       {{"progress", "exp_table", "[99]"}},
       "rules: progress.exp_table starts with first_level_exp"},
      {"caps", {{"progress", "skill_caps", ""}}, "rules: progress.skill_caps is empty"},
      {"odds",
       {{"progress", "skill_odds", "[{up_to = 3, one_in = 2}]"}},
       "rules: progress.skill_odds must end with a step without up_to"},
      {"sailing",
       {{"progress", "sailing_factor", "0"}},
       "rules: progress: sailing_level, sailor_level and sailor_skill_divisor cannot be negative and "
       "sailing_factor "
       "must be at least 1"},
      {"skills stop at 0",
       {{"progress", "skills_stop_at", "0"}},
       "rules: progress: skills_stop_at, points and skill_exp cannot be negative"},
      {"a cap", {{"progress", "caps", "{health = 1}"}}, "rules: progress.caps must all be positive"},
      {"table falls",
       {{"progress", "exp_table", "[100, 200, 150]"}},
       "rules: progress.exp_table entry 3 must not fall"},
      {"factor 1",
       {{"progress", "exp_curve", "[{below = 10, factor = 2.0}, {factor = 1.0}]"}},
       "rules: progress.exp_curve step 2: want a factor above 1 and rising levels"},
      {"curve falls",
       {{"progress", "exp_curve",
         "[{below = 10, factor = 2.0}, {below = 10, factor = 2.0}, {factor = 2.0}]"}},
       "rules: progress.exp_curve step 2: want a factor above 1 and rising levels"},
      {"odds fall",
       {{"progress", "skill_odds", "[{up_to = 5, one_in = 2}, {up_to = 4, one_in = 2}, {one_in = 1}]"}},
       "rules: progress.skill_odds step 2: want one_in of at least 1 and rising levels"},
  });
}

// A gathering counts as missing once its keys are dropped, which net may not be. Roots may be
// absent, but once given they need an item to yield. An unknown kind such as fishing is refused
// with the list of known ones.
TEST(Rules, Work) {
  // Alchemy shows when a trade counts as played: a station alone asks for nothing more, but a
  // title makes others of at least 1 necessary. Batch steps are checked for smithing and not for
  // smelting, where an amount of 0 loads. Even a single batch step must be open at the end, so
  // below = 3 alone is refused.
  expectAll({
      {"luck", {{"work", "luck", "0"}}, "rules: work.luck and work.default_ore must be positive"},
      {"no net",
       {{"work", "gathering.net.odds", ""}, {"work", "gathering.net.most", ""}},
       "rules: work.gathering.net is missing"},
      {"a zero odd",
       {{"work", "gathering.wood.odds", "[1, 0]"}},
       "rules: work.gathering.wood: want odds of at least 1, stamina not negative and most of at least 1"},
      {"fishing",
       {{"work", "gathering.fishing.odds", "[1]"}, {"work", "gathering.fishing.most", "1"}},
       "rules: work.gathering.fishing: want one of [rod net wood ore roots]"},
      {"negative exp",
       {{"work", "gathering.ore.exp", "-1"}},
       "rules: work.gathering.ore: want odds of at least 1, stamina not negative and most of at least 1"},
      {"roots without item",
       {{"work", "gathering.roots.odds", "[1]"}, {"work", "gathering.roots.most", "1"}},
       "rules: work.items.roots: the roots gathering wants the item it yields"},
      {"no silver",
       {{"work", "ingots.silver", ""}},
       "rules: work.ingots.silver: want an item and the ore it takes"},
      {"net catch",
       {{"work", "items.net_catch", ""}},
       "rules: work.items: want fish, wood and what a net catches"},
      {"carpentry others",
       {{"work", "carpentry.others", ""}},
       "rules: work.carpentry.others must be at least 1"},
      {"alchemy not played", {{"work", "alchemy.station", "\"anvil\""}}, "(loaded)"},
      {"alchemy with a title",
       {{"work", "alchemy.title", "\"Potions\""}},
       "rules: work.alchemy: a trade the base plays wants others of at least 1"},
      {"negative sound",
       {{"work", "smithing.sound", "-1"}},
       "rules: work.smithing: others, stamina, total, sound and expert_batch_skill cannot be negative"},
      {"smelting batch unchecked", {{"work", "smelting.batch", "[{below = 3, amount = 0}]"}}, "(loaded)"},
      {"single batch step with below",
       {{"work", "smithing.batch", "[{below = 3, amount = 1}]"}},
       "rules: work.smithing: batch step 1: want an amount of at least 1, rising levels and a last step "
       "without "
       "below"},
      {"batch levels fall",
       {{"work", "smithing.batch", "[{below = 9, amount = 1}, {below = 9, amount = 1}, {amount = 2}]"}},
       "rules: work.smithing: batch step 2: want an amount of at least 1, rising levels and a last step "
       "without "
       "below"},
      {"others of",
       {{"work", "carpentry.others_of.boats", "0"}},
       "rules: work.carpentry: others_of boats: want at least 1"},
      {"exp of item",
       {{"work", "smithing.exp", "[{item = 4, exp = -2}]"}},
       "rules: work.smithing: exp of item 4: want an item and no negative experience"},
      {"tab without list",
       {{"work", "smithing.tabs", "[{name = \"Arms\"}]"}},
       "rules: work.smithing: a tab wants a name and a list"},
      {"tab slot",
       {{"work", "smithing.tabs", "[{name = \"Arms\", list = \"armor\", slots = [\"body\", \"legs\"]}]"}},
       "rules: work.smithing: tab Arms: unknown slot \"legs\""},
  });
}

// A range may be 0..0 but may not fall, so 3..2 is refused. win_percent includes its upper end:
// 100 loads, and both 101 and -1 fail. Ticks start at 1, since 0 is refused.
TEST(Rules, SurvivalAndTrade) {
  expectAll({
      {"a tick at 0", {{"survival", "ticks.blind", "0"}}, "rules: survival.ticks.blind must be at least 1"},
      {"hunger step",
       {{"survival", "amounts.hunger_step", ""}},
       "rules: survival.amounts: hunger_step must be positive and percents not negative"},
      {"poison 0..0", {{"survival", "amounts.poison", "{min = 0, max = 0}"}}, "(loaded)"},
      {"poison falls",
       {{"survival", "amounts.poison", "{min = 3, max = 2}"}},
       "rules: survival.amounts.poison: want 0 <= min <= max"},
      {"regen",
       {{"survival", "amounts.regen_health_least", "-1"}},
       "rules: survival.amounts: the least regeneration cannot be negative"},
      {"win 100", {{"trade", "win_percent", "100"}}, "(loaded)"},
      {"win 101",
       {{"trade", "win_percent", "101"}},
       "rules: trade: want a sell_divisor of at least 1, a max_bet not negative and win_percent in 0..100"},
      {"win -1",
       {{"trade", "win_percent", "-1"}},
       "rules: trade: want a sell_divisor of at least 1, a max_bet not negative and win_percent in 0..100"},
  });
}

// Limits are tried at the edge. banned_forever must be strictly above max_enlistments, so being
// equal fails. A post's x may be 4096 but not 4097, and a map of 0 is refused as well.
TEST(Rules, FactionReputationMagic) {
  // reputation.max has two messages: -1 and NaN count as negative, while 0 passes that test and
  // fails the later one for being positive. Auras are numbered from 0, so auras[1] is the second,
  // unlike the steps of progress and work, which count from 1. An aura takes an fx or a particle,
  // never both, and the whole list must keep to one kind.
  expectAll({
      {"banned equal",
       {{"faction", "banned_forever", "1"}},
       "rules: faction: want positive kills_per_reward, enlistment_level and max_enlistments, banned_forever "
       "above "
       "max_enlistments, bonuses not negative"},
      {"no short armor",
       {{"faction", "chaos.uniform.short.armor", ""}},
       "rules: faction.chaos: want kills, titles and a complete uniform"},
      {"post at 4096", {{"faction", "posts", "[{npc = 4, at = {map = 1, x = 4096, y = 9}}]"}}, "(loaded)"},
      {"post at 4097",
       {{"faction", "posts", "[{npc = 4, at = {map = 1, x = 4097, y = 9}}]"}},
       "rules: faction.posts: creature 4 at {Map:1 X:4097 Y:9} is not a post"},
      {"post at x 0",
       {{"faction", "posts", "[{npc = 4, at = {map = 0, x = 12, y = 40}}]"}},
       "rules: faction.posts: creature 4 at {Map:0 X:12 Y:40} is not a post"},
      {"negative deed",
       {{"reputation", "theft_thief", "-0.5"}},
       "rules: reputation.theft_thief cannot be negative"},
      {"max -1", {{"reputation", "max", "-1.0"}}, "rules: reputation.max cannot be negative"},
      {"max 0", {{"reputation", "max", "0.0"}}, "rules: reputation.max must be positive"},
      {"max nan", {{"reputation", "max", "nan"}}, "rules: reputation.max cannot be negative"},
      {"percents", {{"magic", "staff_base", "-1"}}, "rules: magic: percents cannot be negative"},
      {"min attribute", {{"magic", "min_attribute", "0"}}, "rules: magic.min_attribute must be positive"},
      {"taming", {{"magic", "taming.default", "-inf"}}, "rules: magic.taming.default must be positive"},
      {"stolen 0..0", {{"magic", "stolen_gold.default", "{min = 0, max = 0}"}}, "(loaded)"},
      {"stolen",
       {{"magic", "stolen_gold.default", "{min = 5, max = 1}"}},
       "rules: magic.stolen_gold.default: want 0 <= min <= max"},
      {"auras end",
       {{"magic", "auras", "[{below = 3, fx = 1}]"}},
       "rules: magic.auras must end with one without below"},
      {"aura with both",
       {{"magic", "auras", "[{below = 3, fx = 1}, {fx = 2, particle = 2}]"}},
       "rules: magic.auras[1] must name either an fx or a particle"},
      {"auras of two kinds",
       {{"magic", "auras", "[{below = 10, particle = 2}, {fx = 3}]"}},
       "rules: magic.auras must all be effects or all particles"},
      {"taming by class",
       {{"magic", "taming.by_class.b", "0.0"}},
       "rules: magic.taming.by_class.b must be positive"},
      {"stolen by class",
       {{"magic", "stolen_gold.by_class.b", "{min = -1, max = 3}"}},
       "rules: magic.stolen_gold.by_class.b: want 0 <= min <= max"},
  });
}

// Shows which zeros are allowed: a boat without a sound loads, while swing, blood and the ghost's
// ship must name a resource. With blood and ship both 0, blood is reported, so effects are checked
// before the ghost.
TEST(Rules, World) {
  // The UTC offset may be 14 but not 15, and -13 lies below its lower end of -12. Keys of
  // priests.by_npc are text in TOML and must read as a creature number, so "x1" fails for its key
  // and "12" = 0 for its reach. Party shares must not be reversed: a min_percent of 30 with a
  // max_percent of 20 is refused.
  expectAll({
      {"offset 14", {{"world", "night.utc_offset", "14"}}, "(loaded)"},
      {"offset 15",
       {{"world", "night.utc_offset", "15"}},
       "rules: world.night: hours from 0 to 23, an offset from -12 to 14 and darkness up to 255"},
      {"offset -13",
       {{"world", "night.utc_offset", "-13"}},
       "rules: world.night: hours from 0 to 23, an offset from -12 to 14 and darkness up to 255"},
      {"boat 0", {{"world", "sounds.boat", "0"}}, "(loaded)"},
      {"swing 0", {{"world", "sounds.swing", "0"}}, "rules: world: swing must name a resource"},
      {"effects after sounds",
       {{"world", "effects.blood", "0"}, {"world", "ghost.ship", "0"}},
       "rules: world: blood must name a resource"},
      {"ghost ship", {{"world", "ghost.ship", "0"}}, "rules: world: ship must name a resource"},
      {"ghost speed",
       {{"world", "ghost.speed", "4.5"}},
       "rules: world.ghost.speed: want a factor from 0 (the pace of the living) to 4"},
      {"ghost speed nan",
       {{"world", "ghost.speed", "nan"}},
       "rules: world.ghost.speed: want a factor from 0 (the pace of the living) to 4"},
      {"items", {{"world", "items.gods_ring", "-1"}}, "rules: world.items: every item must be named"},
      {"place",
       {{"world", "places.jail_door", "{map = 1, x = 0, y = 1}"}},
       "rules: world.places.jail_door is not a place"},
      {"party gap",
       {{"world", "party.level_gap", "-1"}},
       "rules: world.party: want no negative numbers and shares from min_percent to max_percent, at most "
       "100"},
      {"party shares",
       {{"world", "party.min_percent", "30"}, {"world", "party.max_percent", "20"}},
       "rules: world.party: want no negative numbers and shares from min_percent to max_percent, at most "
       "100"},
      {"priests", {{"world", "priests.click", "-1"}}, "rules: world.priests: want no negative reach"},
      {"priest key",
       {{"world", "priests.by_npc.x1", "3"}},
       "rules: world.priests.by_npc: \"x1\" = 3 is not a creature number and a reach"},
      {"priest reach",
       {{"world", "priests.by_npc.12", "0"}},
       "rules: world.priests.by_npc: \"12\" = 0 is not a creature number and a reach"},
      {"unstuck",
       {{"world", "unstuck.peace", "-1"}},
       "rules: world.unstuck: want no negative cooldown, held nor peace"},
      {"unstuck word",
       {{"world", "unstuck.command", "\"go home\""}},
       "rules: world.unstuck.command: \"go home\" is not one word typed after the slash"},
      {"no ambient",
       {{"world", "ambient.out_of", ""}, {"world", "ambient.sounds", ""}},
       "rules: world.ambient: want odds out of a positive number and some sounds"},
  });
}

// The quest phrases depend on one another: take needs a %d for the number and a claim beside it,
// say needs a %s if it is given, and taken is pointless without take and therefore refused.
TEST(Rules, BotsAndAI) {
  // A route from level 10 to 5 is refused, but leaving max_level out makes it open above and
  // loads. Classes are checked in id order: b's bad style is edited first, yet a's bad trade is
  // the one reported.
  expectAll({
      {"take without %d",
       {{"bots", "quests.take", "\"take it\""}, {"bots", "quests.claim", "\"done\""}},
       "rules: bots.quests: want take with a %d, a claim, and say with a %s if any"},
      {"take without claim",
       {{"bots", "quests.take", "\"take %d\""}},
       "rules: bots.quests: want take with a %d, a claim, and say with a %s if any"},
      {"say without %s",
       {{"bots", "quests.take", "\"take %d\""},
        {"bots", "quests.claim", "\"c\""},
        {"bots", "quests.say", "\"hi\""}},
       "rules: bots.quests: want take with a %d, a claim, and say with a %s if any"},
      {"taken without take",
       {{"bots", "quests.taken", "\"You took\""}},
       "rules: bots.quests: wanted and taken need take"},
      {"route",
       {{"bots", "routes", "[{name = \"cave\", min_level = 10, max_level = 5, points = [[1, 2, 3]]}]"}},
       "rules: bots.routes[0] \"cave\": want levels in order, max_bots of zero or more and some points"},
      {"route open above",
       {{"bots", "routes", "[{name = \"cave\", min_level = 10, points = [[1, 2, 3]]}]"}},
       "(loaded)"},
      {"classes in id order",
       {{"bots", "classes.b.style", "\"mage\""}, {"bots", "classes.a.trade", "\"dance\""}},
       "rules: bots.classes.a.trade = \"dance\": want one of [fish chop mine smith carve]"},
      {"class style",
       {{"bots", "classes.b.style", "\"mage\""}},
       "rules: bots.classes.b.style = \"mage\": want fighter, hybrid or caster"},
      {"pick",
       {{"ai", "pick", "\"random\""}},
       "rules: ai.pick = \"random\": want \"scan\", \"first\" or \"nearest\""},
      {"ai negative",
       {{"ai", "leash", "-1"}},
       "rules: ai: level_gap, level_reach, wander_odds, idle_odds, leash and min_step_ms cannot be negative"},
  });
}

// Separates the ways a load can fail: a required file missing, an optional file with bad content,
// a file that cannot be read, and a file without keys.
TEST(Rules, ReadFailures) {
  TestRules files;
  files.Files.erase("trade");
  auto missing = files.Read();
  ASSERT_FALSE(missing);
  // Adding the "rules" prefix must keep the error's kind, so callers can still test for kNotFound.
  EXPECT_TRUE(missing.error().Is(kNotFound));
  EXPECT_EQ(missing.error().Text(), "rules: trade: no such file");

  TestRules optional;
  // An unknown key is an error even in an optional section; only the absence of the whole file is
  // forgiven.
  optional.Set("bots", "colour", "1");
  auto strict = optional.Read();
  ASSERT_FALSE(strict);
  // Only the start is compared, since the rest is the TOML decoder's own wording.
  EXPECT_TRUE(strict.error().Text().starts_with("rules: rules/bots.toml: toml: ")) << strict.error().Text();

  TestRules broken;
  auto reader = [&](std::string_view section) -> Result<std::string> {
    // ai is optional too, but kPermission is not kNotFound, so the section may not be skipped.
    if (section == "ai") return Fail(kPermission, "ai: denied");
    return broken.Reader()(section);
  };
  auto denied = ReadRules(reader);
  ASSERT_FALSE(denied);
  // A read error gets just the "rules" prefix; the path rules/ai.toml is added to decoding errors
  // only.
  EXPECT_EQ(denied.error().Text(), "rules: ai: denied");

  TestRules empty;
  // The file stays but has no keys, so its numbers are 0 and the first interval checked is
  // refused. ends_with leaves open which one that is.
  empty.Files["intervals"].clear();
  EXPECT_TRUE(empty.Read().error().Text().ends_with(" = 0: want between 1 and 60000"));
}

// Custom tables have no struct behind them, so any key is accepted and the values stay a tree to
// search.
TEST(Rules, CustomIsAFreeTable) {
  TestRules files;
  // The dotted key must come back as a table guilds holding max, and the list mixing a string with
  // a number must be accepted.
  files.Set("custom", "guilds.max", "12").Set("custom", "names", "[\"x\", 2.5]");
  auto rules = files.Read();
  ASSERT_TRUE(rules) << rules.error().Text();
  ASSERT_TRUE(rules->Custom.has_value());
  // Asserted first because the next check dereferences what Find returns.
  ASSERT_NE(rules->Custom->Find("guilds"), nullptr);
  EXPECT_EQ(rules->Custom->Find("guilds")->Find("max")->Text(), "12");
}

class RulesFolder : public files::TestFolder {};

// The same loading from real files, written out from the valid TestRules.
TEST_F(RulesFolder, LoadsTheSectionFilesAndIgnoresOthers) {
  TestRules files;
  for (const auto& [section, keys] : files.Files) put("rules/" + section + ".toml", files.Text(section));
  // Not valid TOML, so the load would fail if this file were decoded; files outside the section
  // list are never asked for.
  put("rules/notes.toml", "anything = [");
  auto rules = LoadRules(root());
  ASSERT_TRUE(rules) << rules.error().Text();
  EXPECT_EQ(rules->Trade.SellDivisor, 2);
}

// The lookups put defaults in place of values left out, so the code using the rules need not know
// them. No schema is involved: these answers depend on the fields alone.
TEST(Lookups, DefaultsAppliedWhenRead) {
  PartyRules party;
  EXPECT_EQ(party.Gap(), 7);
  EXPECT_TRUE(party.PaysOnSave());
  EXPECT_EQ(party.Reach(), 2);
  EXPECT_EQ(party.LeadPower(), 100);
  // Written values must win even when they equal zero or false: a level_gap of 0 stays 0 and does
  // not turn into the default 7.
  auto written =
      TestRules{}.Set("world", "party.level_gap", "0").Set("world", "party.pay_on_save", "false").Read();
  ASSERT_TRUE(written) << written.error().Text();
  EXPECT_EQ(written->World.Party.Gap(), 0);
  EXPECT_FALSE(written->World.Party.PaysOnSave());

  // The night runs past midnight, from 22 to 6, in a zone three hours behind UTC. Dark takes
  // seconds since 1970 and gives the darkness, or 0 by day.
  Night night{.From = 22, .To = 6, .UTCOffset = -3, .Darkness = 180};
  EXPECT_EQ(night.Dark(3600), 180);        // 01:00 UTC is 22:00 there
  // The end hour is already light: 9 - 3 = 6, and the night stops at 6.
  EXPECT_EQ(night.Dark(9 * 3600), 0);      // 09:00 UTC is 06:00
  // Times before 1970 are negative, and C++ division rounds toward zero, so the hour has to be
  // brought back into 0..23: -5 - 3 = -8 becomes 16.
  EXPECT_EQ(night.Dark(-3600 * 5), 0);     // 19:00 UTC the day before 1970 is 16:00
  EXPECT_EQ(night.Dark(-3600 * 16), 180);  // 08:00 UTC the day before 1970 is 05:00

  // Equal hours mean no night at all, not one that lasts all day.
  night.From = night.To = 6;
  EXPECT_EQ(night.Dark(3600), 0);
  // 01:00 lies within the night, but darkness was left at 0, so nothing darkens. The extra
  // parentheses keep the macro from splitting its argument at the comma inside the braces.
  EXPECT_EQ((Night{.From = 22, .To = 6}.Dark(3600)), 0);

  Priests priests{.Reach = 4, .Click = 0, .ByNPC = {{"12", 7}}};
  // A creature's own entry comes before the general numbers: 12 gets its 7, while 13 falls back to
  // Reach, since Click is 0.
  EXPECT_EQ(priests.Attends(12, true), 7);
  EXPECT_EQ(priests.Attends(13, true), 4);
  // With nothing set, the reach is 10.
  EXPECT_EQ(Priests{}.Attends(13, false), 10);
  // Once Click is above 0, it replaces Reach when the second argument is true.
  EXPECT_EQ((Priests{.Reach = 4, .Click = 2}.Attends(13, true)), 2);

  // Unset fields give the default command word and times.
  Unstuck unstuck;
  EXPECT_EQ(unstuck.Name(), "destrabar");
  EXPECT_EQ(unstuck.CooldownMinutes(), 60);
  EXPECT_EQ(unstuck.HeldMinutes(), 10);
  EXPECT_EQ(unstuck.PeaceSeconds(), 60);
  unstuck.Command = "Volver";
  // The command comes back in lower case, however it was written.
  EXPECT_EQ(unstuck.Name(), "volver");

  // A currency without a written name is shown by its key, and so is one that the table does not
  // list.
  Trade trade{.Currencies = {{"gems", {}}, {"tokens", {"Tokens"}}}};
  EXPECT_EQ(trade.CurrencyName("gems"), "gems");
  EXPECT_EQ(trade.CurrencyName("tokens"), "Tokens");
  EXPECT_EQ(trade.CurrencyName("shells"), "shells");

  // Each axis falls back on its own: 0 across becomes 10, while the 7 that was set stays.
  AI ai{.SightX = 0, .SightY = 7};
  EXPECT_EQ(ai.Sight().X, 10);
  EXPECT_EQ(ai.Sight().Y, 7);
  EXPECT_EQ(ai.Picking(), "scan");
  EXPECT_EQ(ai.Wandering(), 12);

  Craft craft;
  // Each step holds the level it ends below and its amount; the last has 0 and stays open. A level
  // belongs to the first step it is below: 9 gives 1, 10 is no longer below 10 and gives 5, and 25
  // reaches the open step's 10.
  craft.Batch = {{10, 1}, {20, 5}, {0, 10}};
  EXPECT_EQ(craft.BatchAt(9), 1);
  EXPECT_EQ(craft.BatchAt(10), 5);
  EXPECT_EQ(craft.BatchAt(25), 10);
  craft.Batch = {{0, 0}};
  // An amount of 0 still makes one piece; smelting depends on this, as its batch steps load
  // unchecked.
  EXPECT_EQ(craft.BatchAt(3), 1);
  // Having batch steps is enough for Asks, whatever their amounts; a craft with nothing set
  // neither asks nor plays.
  EXPECT_TRUE(craft.Asks());
  EXPECT_FALSE(Craft{}.Asks());
  EXPECT_FALSE(Craft{}.Plays());

  // A MaxLevel of 0 means no upper limit, so 99 fits, while 9 is still below the minimum of 10.
  BotRoute route{.MinLevel = 10, .MaxLevel = 0};
  EXPECT_TRUE(route.Fits(99));
  EXPECT_FALSE(route.Fits(9));
  route.MaxLevel = 50;
  EXPECT_FALSE(route.Fits(51));

  Combat combat;
  combat.Default.Evasion = 2;
  // Indexing the map creates the entry for a; z is never added and must get the default's 2.
  combat.Classes["a"].Evasion = 3;
  combat.CombatMode = {"attack"};
  EXPECT_EQ(combat.Of("a").Evasion, 3);
  EXPECT_EQ(combat.Of("z").Evasion, 2);
  EXPECT_TRUE(combat.InCombatMode("attack"));
  // Acts are compared exactly, matching the check that refuses a capitalised name when the rules
  // are read.
  EXPECT_FALSE(combat.InCombatMode("Attack"));
}

}  // namespace
}  // namespace tarvik::rules
