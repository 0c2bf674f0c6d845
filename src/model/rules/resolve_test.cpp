/*
 * Binds rules read from in-memory section files to small test schemas and checks what the lookups
 * by class number then answer. Each test edits a TestRules, turns it into Rules with read(), and
 * mostly goes on to Resolve() with a TestSchema whose class order fixes the numbers: in "a b c", b
 * is 1. Between them the tests cover lookups before binding, a successful binding, a failed one,
 * and a second one with the classes in another order. The last test needs neither files nor schema
 * and asks a Bots value directly by id.
 */
#include <gtest/gtest.h>

#include "model/rules/rules.h"
#include "model/rules/test_rules.h"

namespace tarvik::rules {
namespace {

// Throws instead of asserting because gtest's ASSERT macros need a function returning void; gtest
// reports the exception as a failure of the running test.
Rules read(const TestRules& files) {
  auto rules = files.Read();
  if (!rules) throw std::runtime_error(rules.error().Text());
  return std::move(*rules);
}

// The sections single out different classes, so a value filed under the wrong number shows up:
// combat changes b (1), progress changes c (2), the uniform changes a (0).
TEST(Resolve, BindsEveryPerClassTable) {
  TestRules files;
  files
      .Set("combat", "classes.b",
           "{evasion = 2, melee_attack = 1, ranged_attack = 1, melee_damage = 1, "
           "ranged_damage = 1, shield = 1}")
      .Set("progress", "classes.c", "{bonus = 4, health = [1, 2, 3, 4, 5]}")
      .Set("work", "gathering.ore.expert", "\"c\"")
      .Set("work", "smithing.experts", "[\"b\"]")
      .Set("work", "smithing.expert_stamina", "3")
      .Set("work", "smithing.other_stamina", "9")
      .Set("work", "smithing.others", "4")
      .Set("faction", "royal.uniform.tall.by_class.a", "77")
      .Set("magic", "staff_classes", "[\"a\", \"c\"]")
      .Set("magic", "taming.default", "2.5")
      .Set("magic", "taming.by_class.b", "4.0");
  Rules rules = read(files);
  const schema::Schema schema = TestSchema();
  ASSERT_TRUE(rules.Resolve(schema));
  EXPECT_TRUE(rules.Resolved());
  EXPECT_TRUE(Check(rules));

  EXPECT_EQ(rules.Combat.Class(0).Evasion, 1);
  EXPECT_EQ(rules.Combat.Class(1).Evasion, 2);
  EXPECT_EQ(rules.Combat.Class(2).Evasion, 1);
  EXPECT_EQ(rules.Combat.Class(3).Evasion, 1);
  // -1 is no class number and must give the default instead of indexing the list.
  EXPECT_EQ(rules.Combat.Class(-1).Evasion, 1);
  EXPECT_EQ(rules.Progress.Class(2).Bonus, 4);
  EXPECT_EQ(rules.Progress.Class(2).Health, (std::array<int64_t, 4>{1, 2, 3, 4}));  // cut to four
  EXPECT_EQ(rules.Progress.Class(0).Bonus, 0);

  EXPECT_TRUE(rules.Work.Gatherings.at("ore").IsExpert(2));
  EXPECT_FALSE(rules.Work.Gatherings.at("ore").IsExpert(0));
  EXPECT_FALSE(rules.Work.Gatherings.at("rod").IsExpert(0));  // no expert at all
  // A gathering without an expert stores -1, so merely comparing numbers would make class -1 its
  // expert.
  EXPECT_FALSE(rules.Work.Gatherings.at("rod").IsExpert(-1));
  const Craft& smithing = rules.Work.Smithing;
  // The expert b (1) has divisor 1 and expert_stamina 3; the others get the divisor 4 from others
  // and other_stamina 9.
  EXPECT_EQ(smithing.DivisorOf(1), 1);
  EXPECT_EQ(smithing.Stamina(1), 3);
  EXPECT_EQ(smithing.DivisorOf(0), 4);
  EXPECT_EQ(smithing.Stamina(2), 9);
  EXPECT_FALSE(smithing.IsExpert(7));

  EXPECT_EQ(rules.Faction.Royal.Uniform.Tall.ArmorOf(0), 77);
  EXPECT_EQ(rules.Faction.Royal.Uniform.Tall.ArmorOf(1), 1);
  EXPECT_TRUE(rules.Magic.Staff(0));
  EXPECT_FALSE(rules.Magic.Staff(1));
  EXPECT_TRUE(rules.Magic.Staff(2));
  EXPECT_FALSE(rules.Magic.Staff(3));

  // At asks by class number and Of by id; 9 lies past the schema's classes and gets the default.
  EXPECT_EQ(rules.Magic.Taming.At(1), 4.0);
  EXPECT_EQ(rules.Magic.Taming.At(0), 2.5);
  EXPECT_EQ(rules.Magic.Taming.At(9), 2.5);
  EXPECT_EQ(rules.Magic.Taming.Of("b"), 4.0);

  EXPECT_EQ(rules.Combat.Roles().Mining, 1);
  EXPECT_EQ(rules.Work.Roles().Mining, 1);
  EXPECT_EQ(rules.Combat.Limits().MaxLevel, 50);
  EXPECT_EQ(rules.Progress.Limits().MaxLevel, 50);
}

// At needs the numbers that Resolve works out, so before binding it can only give the default,
// while Of searches the table by id and already finds b's 4.0.
TEST(Resolve, ByClassBeforeBindingGivesTheDefault) {
  TestRules files;
  files.Set("magic", "taming.default", "2.5").Set("magic", "taming.by_class.b", "4.0");
  Rules rules = read(files);
  EXPECT_EQ(rules.Magic.Taming.At(1), 2.5);
  EXPECT_EQ(rules.Magic.Taming.Of("b"), 4.0);
  EXPECT_EQ(rules.Magic.Taming.Of("a"), 2.5);
}

// Each case plants the unknown class zed in one place and expects the message to name that place.
// The edits are valid in themselves, so reading succeeds and the failure comes from Resolve.
TEST(Resolve, EveryLocationNamesAMissingClass) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    const char* want;
  };
  // The location is that of the table or list, not of the entry: by_class is left out for uniforms
  // and magic. In smithing.experts the known a comes first, so the search must go on to zed.
  const Case cases[] = {
      {"combat", "classes.zed",
       "{evasion = 1, melee_attack = 1, ranged_attack = 1, melee_damage = 1, "
       "ranged_damage = 1, shield = 1}",
       "combat.classes names the class \"zed\", which the schema lacks"},
      {"progress", "classes.zed", "{bonus = 1}",
       "progress.classes names the class \"zed\", which the schema lacks"},
      {"work", "gathering.net.expert", "\"zed\"",
       "work.gathering.net.expert names the class \"zed\", which the schema lacks"},
      {"work", "smithing.experts", "[\"a\", \"zed\"]",
       "work.smithing.experts names the class \"zed\", which the schema lacks"},
      {"faction", "chaos.uniform.short.by_class.zed", "5",
       "faction.chaos.uniform.short names the class \"zed\", which the schema lacks"},
      {"magic", "staff_classes", "[\"zed\"]",
       "magic.staff_classes names the class \"zed\", which the schema lacks"},
      {"magic", "taming.by_class.zed", "1.0", "magic.taming names the class \"zed\", which the schema lacks"},
      {"magic", "stolen_gold.by_class.zed", "{min = 1, max = 2}",
       "magic.stolen_gold names the class \"zed\", which the schema lacks"},
      {"bots", "classes.zed.weight", "3", "bots.classes names the class \"zed\", which the schema lacks"},
  };
  const schema::Schema schema = TestSchema();
  for (const Case& c : cases) {
    TestRules files;
    files.Set(c.section, c.key, c.value);
    Rules rules = read(files);
    auto bound = rules.Resolve(schema);
    ASSERT_FALSE(bound) << c.key;
    EXPECT_EQ(bound.error().Text(), c.want);
    EXPECT_FALSE(rules.Resolved());
    // The rules' own check passes, so Check gets as far as the missing binding.
    EXPECT_EQ(Check(rules).error().Text(), "the rules were never matched with the schema");
  }
}

// Binding is not undone on failure. Callers must go by Resolved(), not by whether some lookups
// already give class values.
TEST(Resolve, AFailedBindingKeepsWhatEarlierStepsWrote) {
  TestRules files;
  files
      .Set("combat", "classes.b",
           "{evasion = 2, melee_attack = 1, ranged_attack = 1, melee_damage = 1, "
           "ranged_damage = 1, shield = 1}")
      .Set("magic", "staff_classes", "[\"zed\"]");
  Rules rules = read(files);
  ASSERT_FALSE(rules.Resolve(TestSchema()));
  EXPECT_EQ(rules.Combat.Class(1).Evasion, 2);  // combat was bound before magic failed
  EXPECT_FALSE(rules.Resolved());
}

// Class b has the special value in each section, so its move from number 1 to 0 can be followed
// through lists, marks and the uniform's map.
TEST(Resolve, BindingAgainRenumbers) {
  TestRules files;
  files
      .Set("combat", "classes.b",
           "{evasion = 2, melee_attack = 1, ranged_attack = 1, melee_damage = 1, "
           "ranged_damage = 1, shield = 1}")
      .Set("work", "smithing.experts", "[\"b\"]")
      .Set("faction", "royal.uniform.tall.by_class.b", "77")
      .Set("magic", "staff_classes", "[\"b\"]")
      .Set("bots", "classes.b.weight", "5");
  Rules rules = read(files);
  ASSERT_TRUE(rules.Resolve(TestSchema("a b c")));
  // Binding again to the same order must change nothing.
  ASSERT_TRUE(rules.Resolve(TestSchema("a b c")));
  EXPECT_EQ(rules.Combat.Class(1).Evasion, 2);
  ASSERT_TRUE(rules.Resolve(TestSchema("b c a")));
  EXPECT_EQ(rules.Combat.Class(0).Evasion, 2);
  EXPECT_EQ(rules.Combat.Class(1).Evasion, 1);
  EXPECT_TRUE(rules.Work.Smithing.IsExpert(0));
  EXPECT_FALSE(rules.Work.Smithing.IsExpert(1));
  EXPECT_EQ(rules.Faction.Royal.Uniform.Tall.ArmorOf(0), 77);
  // Number 1 now belongs to c; 77 would still be found here if the uniform's map were not cleared
  // before it is refilled.
  EXPECT_EQ(rules.Faction.Royal.Uniform.Tall.ArmorOf(1), 1);
  EXPECT_TRUE(rules.Magic.Staff(0));
  EXPECT_FALSE(rules.Magic.Staff(1));
  EXPECT_EQ(rules.Bots.Class(0).Weight, 5);
  // Number 2 is now a, which the bots table leaves out, hence weight 0.
  EXPECT_EQ(rules.Bots.Class(2).Weight, 0);
}

// A missing classes table and an empty one mean different things: without a table each schema
// class has weight 1, with an empty one the class asked about has weight 0.
TEST(Resolve, BotClassesAbsentOrPresent) {
  const schema::Schema schema = TestSchema();
  Rules none = read(TestRules{});
  EXPECT_EQ(none.Bots.Class(0).Style, "fighter");  // before binding: the default
  ASSERT_TRUE(none.Resolve(schema));
  for (int64_t n = 0; n < 3; ++n) {
    EXPECT_EQ(none.Bots.Class(n).Weight, 1);
    EXPECT_EQ(none.Bots.Class(n).Style, "fighter");
    EXPECT_EQ(none.Bots.Class(n).Trade, "");
  }
  EXPECT_EQ(none.Bots.Class(-1).Weight, 0);

  TestRules one;
  one.Set("bots", "classes.b.weight", "3")
      .Set("bots", "default.style", "\"caster\"")
      .Set("bots", "default.no_spells", "true");
  Rules listed = read(one);
  ASSERT_TRUE(listed.Resolve(schema));
  EXPECT_EQ(listed.Bots.Class(1).Weight, 3);
  // b's entry sets only a weight, so its style comes from the default.
  EXPECT_EQ(listed.Bots.Class(1).Style, "caster");
  // A class the table leaves out gets weight 0 but still takes the default's other fields, such as
  // no_spells.
  EXPECT_EQ(listed.Bots.Class(0).Weight, 0);
  EXPECT_TRUE(listed.Bots.Class(0).NoSpells);

  TestRules empty;
  // Replaces the section's keys outright, so that classes is present and holds nothing.
  empty.Files["bots"] = {{"classes", "{}"}};
  Rules emptyTable = read(empty);
  ASSERT_TRUE(emptyTable.Resolve(schema));
  EXPECT_EQ(emptyTable.Bots.Class(0).Weight, 0);
}

TEST(Resolve, BotOfAnIDFillsTheStyle) {
  Bots bots;
  // Classes is an optional and must hold a map before it can be dereferenced below.
  bots.Classes.emplace();
  (*bots.Classes)["a"] = BotClass{.Weight = 2};
  // A listed class without a style takes the default's, and "fighter" when that is empty as well.
  EXPECT_EQ(bots.Of("a").Style, "fighter");
  bots.Default.Style = "hybrid";
  EXPECT_EQ(bots.Of("a").Style, "hybrid");
  EXPECT_EQ(bots.Of("z").Weight, 0);
  bots.Default.Style = "";
  EXPECT_EQ(bots.Of("z").Style, "");  // unchanged for a class the table leaves out
}

}  // namespace
}  // namespace tarvik::rules
