/*
 * Turns the character schema and the action intervals into the records that a welcome carries, and
 * a received pace back into intervals. The schema goes one way: its names are copied as whole
 * lists and some are then blanked in place, while its numbers are cut to 16 bits. The pace goes
 * both ways through one table of field pairs, so an interval added to the table is sent and read
 * back without a change to either loop.
 */
#include "wire/ruleswire/ruleswire.h"

#include <algorithm>
#include <array>
#include <span>

namespace tarvik::ruleswire {
namespace {

// The wire's numbers are 16 bits wide; larger values wrap, as the server sends them.
uint16_t low16(int64_t value) { return static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF); }

// The clamp comes before the cast, and 60000 is below 65535, so nothing wraps here: -5 becomes 0
// and 70000 becomes 60000, where low16 would give 4464.
uint16_t clampMs(int64_t ms) { return static_cast<uint16_t>(std::clamp<int64_t>(ms, 0, 60000)); }

// The pairs of the pace: wire field and rules field.
struct PaceField {
  uint16_t protocol::Pace::* wire;
  int64_t rules::Intervals::* rules;
};

// The count must match the number of pairs: with too few, the remaining entries would hold null
// member pointers, which both loops would then follow.
constexpr std::array<PaceField, 18> kPaceFields{{
    {&protocol::Pace::Attack, &rules::Intervals::Attack},
    {&protocol::Pace::Spell, &rules::Intervals::Spell},
    {&protocol::Pace::Use, &rules::Intervals::Use},
    {&protocol::Pace::Arrow, &rules::Intervals::Arrow},
    {&protocol::Pace::AttackAfterSpell, &rules::Intervals::AttackAfterSpell},
    {&protocol::Pace::AttackAfterArrow, &rules::Intervals::AttackAfterArrow},
    {&protocol::Pace::SpellAfterAttack, &rules::Intervals::SpellAfterAttack},
    {&protocol::Pace::SpellAfterArrow, &rules::Intervals::SpellAfterArrow},
    {&protocol::Pace::ArrowAfterAttack, &rules::Intervals::ArrowAfterAttack},
    {&protocol::Pace::ArrowAfterSpell, &rules::Intervals::ArrowAfterSpell},
    {&protocol::Pace::ComboAttackAfterSpell, &rules::Intervals::ComboAttackAfterSpell},
    {&protocol::Pace::ComboAttackLeast, &rules::Intervals::ComboAttackLeast},
    {&protocol::Pace::ComboSpellAfterAttack, &rules::Intervals::ComboSpellAfterAttack},
    {&protocol::Pace::ComboSpellLeast, &rules::Intervals::ComboSpellLeast},
    {&protocol::Pace::CombatClock, &rules::Intervals::CombatClock},
    {&protocol::Pace::UseKey, &rules::Intervals::UseKey},
    {&protocol::Pace::UseClick, &rules::Intervals::UseClick},
    {&protocol::Pace::UseClock, &rules::Intervals::UseClock},
}};

template <class E>
std::vector<std::string> names(const std::vector<E>& entries) {
  return schema::Names(std::span<const E>(entries));
}

}  // namespace

protocol::Schema WireSchema(const schema::Schema& s) {
  protocol::Schema wire;
  wire.Classes = names(s.Classes);
  wire.Races = names(s.Races);
  wire.Genders = names(s.Genders);
  wire.Homes = names(s.Homes);
  wire.Skills = names(s.Skills);
  // Blanking goes by index, so the copied list must have the schema's length and order. A class
  // that does not mention creatable keeps its name.
  for (size_t n = 0; n < s.Classes.size(); ++n)
    if (s.Classes[n].Creatable == false) wire.Classes[n].clear();
  for (size_t n = 0; n < s.Homes.size(); ++n)
    if (s.Homes[n].Creatable == false) wire.Homes[n].clear();
  wire.SkillPoints = s.Start.SkillsLater ? 0 : low16(s.Start.SkillPoints);
  wire.MaxSkill = low16(s.Limits.MaxSkill);
  wire.Inventory = low16(s.MaxInventory());
  wire.Bank = low16(s.Sizes.Bank);
  wire.Spells = low16(s.Sizes.Spells);
  return wire;
}

protocol::Pace WirePace(const rules::Intervals& intervals) {
  protocol::Pace pace;
  for (const PaceField& f : kPaceFields) pace.*(f.wire) = clampMs(intervals.*(f.rules));
  return pace;
}

rules::Intervals IntervalsOf(const protocol::Pace& pace) {
  rules::Intervals intervals;
  // Widening from 16 bits loses nothing, and fields outside the table keep the values of a default
  // Intervals.
  for (const PaceField& f : kPaceFields) intervals.*(f.rules) = pace.*(f.wire);
  return intervals;
}

}  // namespace tarvik::ruleswire
