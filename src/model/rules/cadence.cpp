/*
 * Works out the earliest time at which each kind of act may happen again. CadenceOf spreads the
 * plain intervals over tables indexed by act, and a Clock combines those tables with the times of
 * past acts. Both asking and acting go through due; only a successful Try changes the clock. The
 * free functions at the end accept a null clock, which sets no limits.
 */
#include "model/rules/cadence.h"

#include <algorithm>

#include "foundation/text/numbers.h"

namespace tarvik::rules {
namespace {

// Intervals may hold any 64-bit value when a caller builds them by hand: sums saturate.
using text::SatAdd;
using text::SatMul;
using text::SatSub;

constexpr size_t idx(Act act) { return static_cast<size_t>(act); }

bool covers(const Window& window, Act act) {
  return std::find(window.Acts.begin(), window.Acts.end(), act) != window.Acts.end();
}

}  // namespace

Cadence CadenceOf(const Intervals& in) {
  Cadence c;
  c.Own[idx(Act::Attack)] = in.Attack;
  c.Own[idx(Act::Spell)] = in.Spell;
  c.Own[idx(Act::Arrow)] = in.Arrow;
  // With Use 200 and UseKey 500, a key use waits 500 after another key use, but only 200 after a
  // click, through the After entries below.
  c.Own[idx(Act::UseByKey)] = std::max(in.Use, in.UseKey);
  c.Own[idx(Act::UseByClick)] = std::max(in.Use, in.UseClick);
  c.SharedArrows = in.Arrow == 0;
  // The first index is the act that waits, the second the act it waits for.
  auto after = [&](Act a, Act b) -> int64_t& { return c.After[idx(a)][idx(b)]; };
  after(Act::Attack, Act::Spell) = in.AttackAfterSpell;
  after(Act::Attack, Act::Arrow) = in.AttackAfterArrow;
  after(Act::Spell, Act::Attack) = in.SpellAfterAttack;
  after(Act::Spell, Act::Arrow) = in.SpellAfterArrow;
  after(Act::Arrow, Act::Attack) = in.ArrowAfterAttack;
  after(Act::Arrow, Act::Spell) = in.ArrowAfterSpell;
  after(Act::UseByKey, Act::UseByClick) = in.Use;
  after(Act::UseByClick, Act::UseByKey) = in.Use;
  c.Combos[idx(Act::Attack)] = {Act::Spell, in.ComboAttackAfterSpell, in.ComboAttackLeast};
  c.Combos[idx(Act::Spell)] = {Act::Attack, in.ComboSpellAfterAttack, in.ComboSpellLeast};
  if (in.CombatClock > 0) c.Windows.push_back({in.CombatClock, {Act::Attack, Act::Spell, Act::Arrow}});
  if (in.UseClock > 0) c.Windows.push_back({in.UseClock, {Act::UseByKey}});
  return c;
}

// opens_ runs parallel to pace_.Windows, index by index, so the windows must not change in number
// afterwards.
Clock::Clock(Cadence pace, int64_t epoch) : pace_(std::move(pace)), epoch_(epoch) {
  last_.fill(kNever);
  combo_.fill(kNever);
  opens_.assign(pace_.Windows.size(), kNever);
}

size_t Clock::clockOf(Act act) const {
  return pace_.SharedArrows && act == Act::Arrow ? idx(Act::Attack) : idx(act);
}

// Takes the act's own interval, lets an open combo shorten it, then lets delays and windows
// postpone it. With an attack at 0, Own 1000, a spell at 300, combo Ms 200 and Least 400, the
// combo gives max(500, 400) = 500 instead of 1000. An AttackAfterSpell of 600 would still push
// that to 900, so the combo step has to come before the delays.
Clock::DueTimes Clock::due(Act act) const {
  if (idx(act) >= kActs) return {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()};
  const size_t a = idx(act);
  const size_t k = clockOf(act);
  int64_t t = SatAdd(last_[k], pace_.Own[k]);
  int64_t comboAt = std::numeric_limits<int64_t>::max();
  const Combo& c = pace_.Combos[a];
  const int64_t partner = last_[idx(c.After)];
  // The combo is open once its partner has happened and it has not been spent since.
  if (c.Ms > 0 && partner > kNever && combo_[a] <= partner) {
    comboAt = SatAdd(partner, c.Ms);
    t = std::min(t, std::max(comboAt, SatAdd(last_[k], c.Least)));
  }
  for (size_t i = 0; i < kActs; ++i) {
    const int64_t delay = pace_.After[a][i];
    if (delay > 0 && clockOf(i) != k) t = std::max(t, SatAdd(last_[i], delay));
  }
  for (size_t w = 0; w < pace_.Windows.size(); ++w)
    if (covers(pace_.Windows[w], act)) t = std::max(t, opens_[w]);
  return {t, comboAt};
}

bool Clock::Try(Act act, int64_t now) {
  if (idx(act) >= kActs) return false;
  const DueTimes d = due(act);
  if (now < d.at) return false;
  // A shared arrow is stored as an attack, so a spell after it waits SpellAfterAttack.
  last_[clockOf(act)] = now;
  // Coming at or after the combo time spends the combo, whether or not the combo allowed it.
  if (d.combo <= now) combo_[idx(act)] = now;
  for (size_t w = 0; w < pace_.Windows.size(); ++w) {
    const Window& window = pace_.Windows[w];
    if (window.Ms <= 0 || !covers(window, act)) continue;
    // Windows lie on a fixed grid from the epoch. With epoch 100, Ms 50 and now 170, q is 1 and
    // the next opening is 200, however late in the window the act came.
    const int64_t q = SatSub(now, epoch_) / window.Ms;  // toward zero
    opens_[w] = SatAdd(epoch_, SatMul(window.Ms, SatAdd(q, 1)));
  }
  return true;
}

Clock::LastTime Clock::Last(Act act) const {
  if (idx(act) >= kActs) return {};
  const int64_t at = last_[clockOf(act)];
  return {at, at > kNever};
}

bool Try(Clock* clock, Act act, int64_t now) { return clock == nullptr || clock->Try(act, now); }
int64_t Due(const Clock* clock, Act act) { return clock == nullptr ? kNever : clock->Due(act); }
bool Ready(const Clock* clock, Act act, int64_t now) {
  return clock == nullptr ? now >= kNever : clock->Ready(act, now);
}
Clock::LastTime Last(const Clock* clock, Act act) {
  return clock == nullptr ? Clock::LastTime{} : clock->Last(act);
}

}  // namespace tarvik::rules
