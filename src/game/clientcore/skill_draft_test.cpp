/*
 * Exercises trading, skill drafts, spells, aiming, act pacing and the casting macro against a
 * freshly entered session per test. Server messages go in through apply, and the checks look at
 * the message a call returns and at the game state left behind. The game's own clock moves only
 * through ticks, while the macro is handed its tick numbers directly. Steps within a test build on
 * each other, so their order matters.
 */
#include "game/clientcore/skill_draft.h"

#include <gtest/gtest.h>

#include "game/clientcore/test_game.h"

namespace tarvik::clientcore {
namespace {

using TradeTest = SessionTest;

TEST_F(TradeTest, ShopsAndBanks) {
  // No shop is open yet, so there is no entry to take from.
  EXPECT_FALSE(game.Take(1, 1));
  apply(protocol::Shop{.Kind = 1, .Slots = {{.Slot = 4, .Item = 9, .Price = 10}}});
  // The open shop lists slot 4 only, so slot 5 finds no entry; the next check asks for the right
  // slot with a zero amount.
  EXPECT_FALSE(game.Take(5, 1));
  EXPECT_FALSE(game.Take(4, 0));
  const auto buy = game.Take(4, 3);
  ASSERT_TRUE(buy && buy->Is<protocol::Buy>());
  EXPECT_EQ(buy->As<protocol::Buy>()->Amount, 3u);
  game.Selected = 2;
  EXPECT_FALSE(game.Give(1));  // the selected slot is empty
  apply(protocol::Inventory{.Slots = {{.Slot = 2, .Item = 8, .Amount = 5}}});
  EXPECT_TRUE(game.Give(1)->Is<protocol::Sell>());
  EXPECT_FALSE(game.Give(0));
  apply(protocol::Shop{.Kind = 2, .Slots = {{.Slot = 4}}});
  EXPECT_TRUE(game.Take(4, 1)->Is<protocol::Withdraw>());
  // 2^40 does not fit the 32-bit amount and is capped rather than wrapped to 0. The slot holds
  // just 5 items, but Give does not compare the amount with the stack.
  const auto deposit = game.Give(int64_t{1} << 40);
  ASSERT_TRUE(deposit && deposit->Is<protocol::Deposit>());
  EXPECT_EQ(deposit->As<protocol::Deposit>()->Amount, UINT32_MAX);
  // Kind 0 closes the shop. The selected slot still holds its item, so the refusal below comes
  // from the missing shop.
  apply(protocol::Shop{.Kind = 0});
  EXPECT_FALSE(game.Give(1));
}

TEST_F(TradeTest, SkillPointsStayWithinTheFreePointsAndTheMaximum) {
  apply(protocol::Skills{.Values = {98, 0, 0}, .Points = 5});
  SkillDraft draft;
  struct Case {
    int64_t Skill, Delta, Pending, Free;
  };
  // The cases run in order on one draft with 5 free points: 6 is too many, 5 fits, taking 7 back
  // would leave -2, and taking 5 back empties it. Skill 0 starts at 98, so 3 more would pass the
  // maximum of 100 and 2 reach it exactly.
  for (const Case c : {Case{1, 6, 0, 5}, Case{1, 5, 5, 0}, Case{1, -7, 5, 0}, Case{1, -5, 0, 5},
                       Case{0, 3, 0, 5}, Case{0, 2, 2, 3}}) {
    draft.Change(game, c.Skill, c.Delta);
    EXPECT_EQ(draft.Add[c.Skill], c.Pending) << c.Skill << " " << c.Delta;
    EXPECT_EQ(draft.Free(game), c.Free) << c.Skill << " " << c.Delta;
  }
  draft.Change(game, 3, 1);  // no such skills
  draft.Change(game, -1, 1);
  EXPECT_EQ(draft.Add, (std::vector<int64_t>{2, 0, 0}));
  const auto assign = draft.Command();
  ASSERT_TRUE(assign);
  EXPECT_EQ(assign->As<protocol::AssignSkills>()->Add, (protocol::Bytes{2, 0, 0}));
  // Taking the last 2 points back leaves a sum of 0, so there is nothing to send.
  draft.Change(game, 0, -2);
  EXPECT_FALSE(draft.Command());
}

TEST_F(TradeTest, PointsGoBackEvenWhenTheServerSpentSomeMeanwhile) {
  apply(protocol::Skills{.Values = {0, 0, 0}, .Points = 5});
  SkillDraft draft;
  draft.Change(game, 1, 5);
  apply(protocol::Skills{.Values = {0, 0, 0}, .Points = 2});
  // 2 points left minus 5 drafted.
  ASSERT_EQ(draft.Free(game), -3);
  draft.Change(game, 1, -1);
  EXPECT_EQ(draft.Add[1], 4);
  draft.Change(game, 0, 1);  // still nothing free to add
  EXPECT_EQ(draft.Add[0], 0);
}

TEST_F(TradeTest, SpellsAreChosenAimedMovedAndCast) {
  apply(protocol::Spells{.List = {{.Slot = 3, .Name = "dardo"}, {.Slot = 4, .Name = "curar"}}});
  game.Spell = 0;
  game.AimChosenSpell();
  EXPECT_EQ(game.Console.Lines().back().Text, "¡Primero selecciona el hechizo que quieres lanzar!");
  EXPECT_FALSE(game.AskSpellInfo());
  game.Spell = 3;
  EXPECT_EQ(game.SpellName(3), "dardo");
  EXPECT_EQ(game.SpellName(10), "");
  EXPECT_EQ(game.AskSpellInfo()->As<protocol::SpellInfo>()->Slot, 3);
  // Moving down sends the old slot 3 and selects slot 4 at once, without waiting for the server's
  // new list; the cast further down therefore carries slot 4.
  const auto moved = game.MoveChosenSpell(false);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->As<protocol::MoveSpell>()->Slot, 3);
  EXPECT_FALSE(moved->As<protocol::MoveSpell>()->Up);
  EXPECT_EQ(game.Spell, 4);
  game.AimChosenSpell();
  EXPECT_EQ(game.Aim, kAimSpell);
  const auto cast = game.ClickTile({22, 21});
  ASSERT_TRUE(cast && cast->Is<protocol::Cast>());
  EXPECT_EQ(cast->As<protocol::Cast>()->Slot, 4);
  EXPECT_EQ(game.Aim, 0);
  apply(protocol::State{.Flags = kDead});
  game.AimChosenSpell();
  EXPECT_EQ(game.Console.Lines().back().Text, "¡¡Estas muerto!!.");
  EXPECT_EQ(game.Aim, 0);
  game.Spell = 0;
  apply(protocol::Spells{.List = {{.Slot = 0, .Name = "a"}}});
  // Slot 0 has no slot above it, so moving up is refused.
  EXPECT_FALSE(game.MoveChosenSpell(true));
}

TEST_F(TradeTest, AimedActsAnswerThePendingAim) {
  game.UsePace(protocol::Pace{.Attack = 1000, .Spell = 1000, .Arrow = 1000});
  struct Case {
    uint8_t Aim;
    uint8_t Op;  // 0: nothing sent
  };
  // The second shot falls in the same moment as the first and the arrow pace refuses it. Skill
  // aims have no pace here, so two in a row both go out, and a kind outside the known ranges
  // becomes a plain click.
  for (const Case c : {Case{1, protocol::Shoot::kOp}, Case{1, 0}, Case{5, protocol::TargetSkill::kOp},
                       Case{5, protocol::TargetSkill::kOp}, Case{42, protocol::Click::kOp}}) {
    apply(protocol::Aim{.Kind = c.Aim});
    const auto act = game.ClickTile({21, 21});
    EXPECT_EQ(act ? act->Opcode() : 0, c.Op) << int(c.Aim);
    EXPECT_EQ(game.Aim, act ? 0 : c.Aim);  // a refused shot keeps its aim
  }
  apply(protocol::State{.Flags = kStupid});
  // 2 maps to heading value 3; the -1 below wraps to 3 first and so gives 4.
  EXPECT_EQ(game.Stagger(world::Heading::North, 2), world::Heading::South);
  EXPECT_EQ(game.Stagger(world::Heading::North, -1), world::Heading::West);
  apply(protocol::State{.Flags = 0});
  EXPECT_EQ(game.Stagger(world::Heading::North, 2), world::Heading::North);
}

TEST_F(TradeTest, SpendBooksActsFallingDueSoon) {
  game.UsePace(protocol::Pace{.Attack = 1000, .Spell = 1000, .Arrow = 1000});
  EXPECT_TRUE(game.Due(rules::Act::Attack));
  game.Spend(rules::Act::Attack);
  EXPECT_FALSE(game.Due(rules::Act::Attack));
  // The first spend made the attack due at 1000 ms. At 800 ms that is 200 ms away, so the second
  // spend is booked at 1000 and moves the next due time to 2000.
  ticks(48);  // 800 ms: the attack falls due within 250 ms
  game.Spend(rules::Act::Attack);
  ticks(12);  // 1000 ms: due again had it not been booked at its due time
  EXPECT_FALSE(game.Due(rules::Act::Attack));
  ticks(60);
  EXPECT_TRUE(game.Due(rules::Act::Attack));
}

TEST_F(TradeTest, AutoCastAimsThenClicksEvery167Ticks) {
  AutoCast cast;
  cast.Toggle(game, 1000);
  EXPECT_FALSE(cast.On());  // no spell chosen
  apply(protocol::Spells{.List = {{.Slot = 0, .Name = "dardo"}}});
  game.Spell = 0;
  cast.Toggle(game, 1000);
  ASSERT_TRUE(cast.On());
  // Holds each tick at which the aim changed or a message came out; the flag is true for a
  // message, so aims and casts must alternate 167 ticks apart.
  std::vector<std::pair<int64_t, bool>> sent;
  for (int64_t t = 1000; t <= 1501; ++t) {
    const uint8_t aimBefore = game.Aim;
    auto act = cast.Step(game, t, {21, 21});
    if (act || game.Aim != aimBefore) sent.emplace_back(t, act.has_value());
  }
  EXPECT_EQ(sent, (std::vector<std::pair<int64_t, bool>>{
                      {1000, false}, {1167, true}, {1334, false}, {1501, true}}));
  apply(protocol::Shop{.Kind = 1});
  EXPECT_FALSE(cast.Step(game, 5000, {21, 21}));
  EXPECT_TRUE(cast.On());
  apply(protocol::Shop{.Kind = 0});
  cast.Stop(game);
  EXPECT_FALSE(cast.On());
  EXPECT_EQ(game.Console.Lines().back().Text, "Auto lanzar hechizos desactivado.");
  EXPECT_EQ(game.Console.Lines().back().Tone, Tone::Party);
}

TEST_F(TradeTest, AutoCastWhileDeadNeverCasts) {
  apply(protocol::Spells{.List = {{.Slot = 0, .Name = "dardo"}}});
  game.Spell = 0;
  apply(protocol::State{.Flags = kDead});
  AutoCast cast;
  cast.Toggle(game, 0);
  int casts = 0, deadLines = 0;
  for (int64_t t = 0; t < 1000; ++t) {
    if (cast.Step(game, t, {21, 21})) ++casts;
  }
  for (const Line& line : game.Console.Lines()) deadLines += line.Text == "¡¡Estas muerto!!." ? 1 : 0;
  EXPECT_EQ(casts, 0);
  // The refused aims never turn into a click beat, so each due step tries to aim again and writes
  // the line. Alternating beats would have left 3 lines instead of 6.
  EXPECT_EQ(deadLines, 6);  // an aim at 0, 167, ... 835
}

}  // namespace
}  // namespace tarvik::clientcore
