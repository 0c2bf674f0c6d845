/*
 * Validates the combat and progress rules and answers lookups by class. Each Check returns at the
 * first value that breaks a rule, so a later fault shows only once the earlier one is corrected.
 * Of searches by class id, Class indexes the private byClass_ vector by number, and both fall back
 * to Default. The references they return point into the rules object, so they last no longer than
 * it does.
 */
#include "model/rules/combat.h"

#include <algorithm>

#include "foundation/text/floats.h"
#include "foundation/text/quote.h"

namespace tarvik::rules {

Result<void> Modifiers::Check() const {
  for (const double value : {Evasion, MeleeAttack, RangedAttack, MeleeDamage, RangedDamage, Shield}) {
    // Written as a test of being inside, so that NaN fails too.
    if (!(value > 0 && value <= 10))
      return Fail("modifier {}: want more than 0 and at most 10", text::FormatG(value));
  }
  return {};
}

Result<void> Combat::Check() const {
  if (!MeditatingAttack.empty() && MeditatingAttack != "wakes" && MeditatingAttack != "ignored")
    return Fail("combat.meditating_attack {}: want {} or {}", text::Q(MeditatingAttack), text::Q("ignored"),
                text::Q("wakes"));
  if (Luck.empty()) return Fail("combat.luck is empty");
  for (const std::string& act : CombatMode)
    if (std::find(std::begin(kCombatActs), std::end(kCombatActs), act) == std::end(kCombatActs))
      return Fail("combat.combat_mode: {}, want some of {}", text::Q(act),
                  text::List(std::span<const std::string_view>(kCombatActs)));
  for (const int64_t divisor : Luck)
    if (divisor < 1) return Fail("combat.luck has {}: every divisor must be at least 1", divisor);
  // Modifiers::Check does not say whose values failed, so the class id, or combat.default below,
  // is wrapped around its error.
  for (const auto& [id, modifiers] : Classes)
    if (auto checked = modifiers.Check(); !checked)
      return Fail(Wrapf(checked.error(), "combat.classes.{}", id));
  if (auto checked = Default.Check(); !checked) return Fail(checked.error().Wrap("combat.default"));
  return {};
}

const Modifiers& Combat::Of(std::string_view classID) const {
  // The map's default ordering compares std::string keys, so the view has to be copied into one
  // for the search.
  const auto found = Classes.find(std::string(classID));
  return found == Classes.end() ? Default : found->second;
}

bool Combat::InCombatMode(std::string_view act) const {
  return std::find(CombatMode.begin(), CombatMode.end(), act) != CombatMode.end();
}

const Modifiers& Combat::Class(int64_t n) const {
  // A negative n or one past the end gives Default, as does every n while byClass_ is empty. The
  // comparison is made in 64 bits before the cast to size_t, so a large n cannot wrap to a valid
  // index.
  return n >= 0 && static_cast<uint64_t>(n) < byClass_.size() ? byClass_[static_cast<size_t>(n)] : Default;
}

Result<void> Progress::Check() const {
  if (FirstLevelExp <= 0) return Fail("progress.first_level_exp must be positive");
  // A table replaces the curve, so an empty curve is accepted with it; steps that are given are
  // still checked in the loop below.
  if (ExpTable.empty()) {
    if (ExpCurve.empty() || ExpCurve.back().Below != 0)
      return Fail("progress.exp_curve must end with a step without below");
  } else if (ExpTable.front() != FirstLevelExp) {
    return Fail("progress.exp_table starts with first_level_exp");
  }
  if (SkillCaps.empty()) return Fail("progress.skill_caps is empty");
  if (SkillOdds.empty() || SkillOdds.back().UpTo != 0)
    return Fail("progress.skill_odds must end with a step without up_to");
  if (SailingLevel < 0 || SailorLevel < 0 || SailorSkillDivisor < 0 || SailingFactor < 1)
    return Fail(
        "progress: sailing_level, sailor_level and sailor_skill_divisor cannot be negative and "
        "sailing_factor must "
        "be at least 1");
  if (SkillsStopAt < 1 || FirstLevelPoints < 0 || LevelPoints < 0 || SkillExp < 0)
    return Fail("progress: skills_stop_at, points and skill_exp cannot be negative");
  // Inside the class the member Caps hides the type of the same name, hence the rules:: prefix.
  const rules::Caps& c = Caps;
  for (const int64_t cap : {c.Health, c.Stamina, c.Mana, c.Hit, c.VeteranLevel, c.VeteranMana, c.VeteranHit})
    if (cap <= 0) return Fail("progress.caps must all be positive");
  // Equal neighbours pass: 100, 100, 250 is accepted, while 100, 90 fails and names entry 2.
  for (size_t i = 1; i < ExpTable.size(); ++i)
    if (ExpTable[i] < ExpTable[i - 1]) return Fail("progress.exp_table entry {} must not fall", i + 1);
  for (size_t i = 0; i < ExpCurve.size(); ++i) {
    const ExpStep& step = ExpCurve[i];
    // The closing step has Below 0 and is exempt from rising: 10, 20, 0 passes, while 20, 10, 0
    // fails at step 2.
    const bool falls = i > 0 && step.Below != 0 && step.Below <= ExpCurve[i - 1].Below;
    // The factor test is negated so that NaN fails as well.
    if (!(step.Factor > 1) || falls)
      return Fail("progress.exp_curve step {}: want a factor above 1 and rising levels", i + 1);
  }
  for (size_t i = 0; i < SkillOdds.size(); ++i) {
    const Odds& step = SkillOdds[i];
    const bool falls = i > 0 && step.UpTo != 0 && step.UpTo <= SkillOdds[i - 1].UpTo;
    if (step.OneIn < 1 || falls)
      return Fail("progress.skill_odds step {}: want one_in of at least 1 and rising levels", i + 1);
  }
  return {};
}

const Gains& Progress::Of(std::string_view classID) const {
  const auto found = Classes.find(std::string(classID));
  return found == Classes.end() ? Default : found->second;
}

const Gains& Progress::Class(int64_t n) const {
  return n >= 0 && static_cast<uint64_t>(n) < byClass_.size() ? byClass_[static_cast<size_t>(n)] : Default;
}

}  // namespace tarvik::rules
