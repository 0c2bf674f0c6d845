/*
 * Plays short sequences of acts through a Clock at hand-picked millisecond times and compares its
 * due times with sums worked out from the intervals. A typical test fills an Intervals record,
 * turns it into a Clock through CadenceOf, and then depends on the order of its Try calls, since
 * an accepted act moves the due times that follow.
 */
#include "model/rules/cadence.h"

#include <gtest/gtest.h>

namespace tarvik::rules {
namespace {

// Cross delays, combos, windows and the separate click interval stay 0, which turns those rules
// off, so a test sees just the rule it adds.
Intervals base() {
  Intervals in;
  in.Attack = 1000;
  in.Spell = 1000;
  in.Use = 300;
  in.Arrow = 700;
  return in;
}

TEST(Cadence, NewClockAllowsEveryActAtOnce) {
  Clock clock(CadenceOf(base()), 0);
  for (const Act act : {Act::Attack, Act::Spell, Act::Arrow, Act::UseByKey, Act::UseByClick}) {
    // kNever is about -1.1e15, so even with an interval added the due time stays far below this
    // bound.
    EXPECT_LT(clock.Due(act), -1'000'000'000'000) << int(act);
    EXPECT_FALSE(clock.Last(act).Happened);
  }
  EXPECT_TRUE(clock.Try(Act::Attack, 0));
}

TEST(Cadence, OwnInterval) {
  Clock clock(CadenceOf(base()), 0);
  ASSERT_TRUE(clock.Try(Act::Attack, 5000));
  EXPECT_EQ(clock.Due(Act::Attack), 6000);
  EXPECT_FALSE(clock.Try(Act::Attack, 5999));
  EXPECT_EQ(clock.Last(Act::Attack).At, 5000);  // the refused try changed nothing
  EXPECT_FALSE(clock.Ready(Act::Attack, 5999));
  EXPECT_TRUE(clock.Ready(Act::Attack, 6000));
  EXPECT_TRUE(clock.Try(Act::Attack, 6000));
}

TEST(Cadence, CrossDelay) {
  Intervals in = base();
  in.SpellAfterAttack = 800;
  Clock clock(CadenceOf(in), 0);
  ASSERT_TRUE(clock.Try(Act::Spell, 0));
  ASSERT_TRUE(clock.Try(Act::Attack, 1500));
  // 1500 + 800 is later than the spell's own 0 + 1000, and the later limit holds.
  EXPECT_EQ(clock.Due(Act::Spell), 2300);
}

TEST(Cadence, SharedArrows) {
  Intervals in = base();
  // A zero arrow interval makes arrows share the attack's; the two 5000 ms cross delays are set to
  // show that they then have no effect.
  in.Arrow = 0;
  in.ArrowAfterAttack = 5000;
  in.AttackAfterArrow = 5000;
  Clock clock(CadenceOf(in), 0);
  ASSERT_TRUE(clock.Try(Act::Attack, 0));
  EXPECT_EQ(clock.Due(Act::Arrow), 1000);
  ASSERT_TRUE(clock.Try(Act::Arrow, 1000));
  EXPECT_EQ(clock.Due(Act::Attack), 2000);
  EXPECT_EQ(clock.Last(Act::Arrow).At, 1000);
  EXPECT_EQ(clock.Last(Act::Attack).At, 1000);
}

TEST(Cadence, ComboIsSpentOnce) {
  Intervals in;
  in.Attack = 1000;
  in.Spell = 100;
  in.ComboAttackAfterSpell = 200;
  in.ComboAttackLeast = 500;
  Clock clock(CadenceOf(in), 0);
  ASSERT_TRUE(clock.Try(Act::Attack, 0));
  EXPECT_EQ(clock.Due(Act::Attack), 1000);  // no spell yet: no combo
  ASSERT_TRUE(clock.Try(Act::Spell, 100));
  // The combo time is max(100 + 200, 0 + 500) = 500, earlier than the ordinary 1000.
  EXPECT_EQ(clock.Due(Act::Attack), 500);
  EXPECT_FALSE(clock.Try(Act::Attack, 499));
  ASSERT_TRUE(clock.Try(Act::Attack, 500));
  EXPECT_EQ(clock.Due(Act::Attack), 1500);
  ASSERT_TRUE(clock.Try(Act::Spell, 600));
  EXPECT_EQ(clock.Due(Act::Attack), 1000);  // a new spell opens it again: max(800, 500 + 500)
}

TEST(Cadence, Windows) {
  Intervals in = base();
  in.CombatClock = 1000;
  Clock clock(CadenceOf(in), 0);
  ASSERT_TRUE(clock.Try(Act::Spell, 0));
  ASSERT_TRUE(clock.Try(Act::Attack, 1500));
  // Grid lines fall at 1000, 2000 and so on; the attack at 1500 closes the window until 2000, past
  // the spell's own 1000.
  EXPECT_EQ(clock.Due(Act::Spell), 2000);
  EXPECT_FALSE(clock.Try(Act::Spell, 1800));
  EXPECT_TRUE(clock.Try(Act::UseByKey, 1800));  // uses are not in the combat window

  Clock offset(CadenceOf(in), 250);
  // With epoch 250 the grid lines around 1500 are 1250 and 2250.
  ASSERT_TRUE(offset.Try(Act::Attack, 1500));
  EXPECT_EQ(offset.Due(Act::Arrow), 2250);  // the grid counts from the epoch
}

TEST(Cadence, UsesByKeyAndByClick) {
  Intervals in = base();
  in.UseClock = 1000;
  in.UseClick = 600;
  Clock clock(CadenceOf(in), 0);
  ASSERT_TRUE(clock.Try(Act::UseByKey, 100));
  EXPECT_EQ(clock.Due(Act::UseByKey), 1000);   // the use window, later than use_ms
  EXPECT_EQ(clock.Due(Act::UseByClick), 400);  // use_ms after the other kind
  ASSERT_TRUE(clock.Try(Act::UseByClick, 400));
  EXPECT_EQ(clock.Due(Act::UseByClick), 1000);  // use_click_ms on its own timer
  EXPECT_EQ(clock.Due(Act::UseByKey), 1000);
}

TEST(Cadence, NoClockAndUnknownActs) {
  EXPECT_TRUE(Try(nullptr, Act::Attack, 0));
  EXPECT_EQ(Due(nullptr, Act::Spell), kNever);
  EXPECT_TRUE(Ready(nullptr, Act::Spell, kNever));
  EXPECT_FALSE(Ready(nullptr, Act::Spell, kNever - 1));
  EXPECT_EQ(Last(nullptr, Act::Arrow).At, 0);
  EXPECT_FALSE(Last(nullptr, Act::Arrow).Happened);

  Clock clock(CadenceOf(base()), 0);
  // Act has a fixed uint8_t base, so 9 is a legal value of the type although no act has it.
  const Act stray = static_cast<Act>(9);
  EXPECT_FALSE(clock.Try(stray, 0));
  EXPECT_FALSE(clock.Ready(stray, 1'000'000));
  EXPECT_FALSE(clock.Last(stray).Happened);
}

TEST(Cadence, HugeIntervalsSaturate) {
  Intervals in;
  in.Attack = std::numeric_limits<int64_t>::max();
  in.CombatClock = std::numeric_limits<int64_t>::max();
  // With the epoch at the least int64 and now at the largest, both now - epoch and now + interval
  // would overflow plain signed arithmetic.
  Clock clock(CadenceOf(in), std::numeric_limits<int64_t>::min());
  ASSERT_TRUE(clock.Try(Act::Attack, std::numeric_limits<int64_t>::max()));
  EXPECT_EQ(clock.Due(Act::Attack), std::numeric_limits<int64_t>::max());
  EXPECT_FALSE(clock.Try(Act::Attack, 0));
}

}  // namespace
}  // namespace tarvik::rules
