/*
 * Pins down the field tables, the folding of accents and the rules and arithmetic of bot plans.
 * The plan tests start from one valid plan and one small game and alter a single aspect per row,
 * so a failure points at the rule concerned. Messages are compared whole, which makes their
 * wording part of what is tested.
 */
#include <gtest/gtest.h>

#include "creator/studio/entries.h"

namespace tarvik::studio {
namespace {

TEST(EntryKinds, HoldTheFiftySevenFieldsInTheirKinds) {
  std::vector<std::pair<std::string, size_t>> got;
  size_t all = 0;
  for (const EntryKind& kind : EntryKinds()) {
    got.emplace_back(std::string(kind.Key) + " " + std::string(kind.Noun), kind.Fields.size());
    all += kind.Fields.size();
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, size_t>>{{"npc la criatura", 22},
                                                              {"item el objeto", 17},
                                                              {"spell el hechizo", 11},
                                                              {"quest la misión", 7}}));
  EXPECT_EQ(all, 57u);
  // Fields are picked by position here, so reordering the rows breaks these checks even if the
  // counts still hold.
  const auto& npc = KindOf("npc")->Fields;
  EXPECT_EQ(npc[18].Field.Key, "movement");
  EXPECT_EQ(npc[18].Field.Choices.size(), 9u);
  EXPECT_EQ(npc[19].Field.Choices.back().Label, "Reseteador");
  EXPECT_EQ(KindOf("spell")->Fields[3].Needs, "effects.0.amount");
  EXPECT_EQ(KindOf("item")->Fields[1].Field.Min, 1);
  EXPECT_EQ(KindOf("nada"), nullptr);
}

TEST(Fold, LowersTheAccentedLettersOnly) {
  EXPECT_EQ(Fold("Ñandú"), "nandu");
  // Only the accented capital is lowered; the plain ones after it stay as they are.
  EXPECT_EQ(Fold("ÁRBOL pingüino"), "aRBOL pinguino");
}

Bots game() {
  return {.MaxCount = 50,
          .MaxLevel = 40,
          .Classes = {{"guerrero", "Guerrero"}, {"mago", "Mago"}},
          .Trades = {{"pesca", "Pesca"}}};
}

// ArenaLevel is set although there are no gladiators, because Check wants it in range regardless.
BotPlan good() {
  return {.Count = 10,
          .LevelLow = 1,
          .LevelHigh = 10,
          .Classes = {{"guerrero", 1}},
          .Pvp = "low",
          .ArenaLevel = 5};
}

TEST(BotPlanCheck, NamesTheFirstRuleBroken) {
  struct Row {
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*Change)(BotPlan&);
    std::string_view Want;
  };
  // An empty Want means the plan is accepted. With "zorro" and "ardilla" both unknown, the message
  // names "ardilla", since the map visits its keys in sorted order whatever order they were
  // written in.
  const auto rows = std::to_array<Row>({
      {[](BotPlan&) {}, ""},
      {[](BotPlan& p) { p.Count = 51; }, "la cantidad de bots va de 0 a 50"},
      {[](BotPlan& p) { p.LevelHigh = 0; },
       "los niveles van de 1 a 40, el primero no más alto que el segundo"},
      {[](BotPlan& p) { p.Workers = -1; }, "los trabajadores son de 0 a 100 %"},
      {[](BotPlan& p) { p.Workers = 101; }, "los trabajadores son de 0 a 100 %"},
      {[](BotPlan& p) { p.ArenaLevel = 0; }, "los gladiadores son 0 o más, de nivel 1 a 40"},
      {[](BotPlan& p) { p.Pvp = "mucho"; }, "pvp \"mucho\": off, low o normal"},
      {[](BotPlan& p) { p.Classes = {{"zorro", 1}, {"ardilla", 1}}; },
       "la clase \"ardilla\" no es de bots en este juego"},
      {[](BotPlan& p) { p.Classes = {{"mago", -1}}; }, "la clase \"mago\" tiene un peso negativo"},
      {[](BotPlan& p) { p.Classes = {{"mago", 0}}; }, "elegí al menos una clase"},
      {[](BotPlan& p) { p.Classes.clear(), p.Count = 0; }, ""},
      {[](BotPlan& p) { p.Classes.clear(), p.Workers = 100; }, ""},
      {[](BotPlan& p) { p.Trades = {"pesca", "tala"}; }, "el oficio \"tala\" no está en este juego"},
      {[](BotPlan& p) { p.Classes = {{"mago", INT64_MAX}, {"guerrero", INT64_MAX}}; }, ""},
  });
  for (size_t i = 0; i < rows.size(); ++i) {
    // A fresh plan for each row keeps one change from leaking into the next.
    BotPlan plan = good();
    rows[i].Change(plan);
    const auto checked = Check(plan, game());
    EXPECT_EQ(checked ? "" : checked.error().Text(), rows[i].Want) << "row " << i;
  }
}

TEST(BotPlanPercent, RoundsHalvesUpAndSurvivesHugeWeights) {
  BotPlan plan{.Classes = {{"a", 1}, {"b", 2}}};
  // One part of three is (3 + 200) / 6 = 33, and two parts are (3 + 400) / 6 = 67.
  EXPECT_EQ(plan.Percent("a"), 33);
  EXPECT_EQ(plan.Percent("b"), 67);
  EXPECT_EQ(plan.Percent("c"), 0);
  plan.Classes = {{"a", 1}, {"b", 1}};
  EXPECT_EQ(plan.Percent("a"), 50);
  plan.Classes = {{"a", 0}, {"b", 0}};
  EXPECT_EQ(plan.Percent("a"), 0);
  // The -5 is ignored, so the total is 8; counting it would make the total 3 and the share of "a"
  // 33.
  plan.Classes = {{"a", 1}, {"b", 7}, {"n", -5}};
  EXPECT_EQ(plan.Percent("a"), 13);  // 12.5 rounds up
  EXPECT_EQ(plan.Percent("n"), 0);
  // Both the total and 200 times a weight exceed 64 bits here, yet the four equal shares still
  // come out as 25.
  plan.Classes = {{"a", INT64_MAX}, {"b", INT64_MAX}, {"c", INT64_MAX}, {"d", INT64_MAX}};
  EXPECT_EQ(plan.Percent("a"), 25);
}

}  // namespace
}  // namespace tarvik::studio
