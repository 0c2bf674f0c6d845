// How often each kind of action may happen (rules/intervals.toml), in milliseconds: the least
// time between two attacks, spells, uses, steps..., and the finer pace of fighting and using
// (cross delays, combos, fixed windows) that the client's cadence clock follows.
#pragma once

#include <cstdint>

#include "foundation/error/error.h"

namespace tarvik::rules {

// Every value 0 to 60000; 0 turns its rule off.
struct Pace {
  int64_t Arrow = 0;  // 0: arrows share the attack interval and clock
  int64_t AttackAfterSpell = 0;
  int64_t AttackAfterArrow = 0;
  int64_t SpellAfterAttack = 0;
  int64_t SpellAfterArrow = 0;
  int64_t ArrowAfterAttack = 0;
  int64_t ArrowAfterSpell = 0;
  int64_t ComboAttackAfterSpell = 0;
  int64_t ComboAttackLeast = 0;
  int64_t ComboSpellAfterAttack = 0;
  int64_t ComboSpellLeast = 0;
  int64_t CombatClock = 0;
  int64_t UseKey = 0;
  int64_t UseClick = 0;
  int64_t UseClock = 0;

  Result<void> Check() const;

  // Owner is the record the pace is embedded in: its keys then stand at the owner's own level.
  template <class Owner = Pace>
  static constexpr auto Fields(auto& f) {
    auto m = [](int64_t Pace::* member) { return static_cast<int64_t Owner::*>(member); };
    return f("arrow_ms", m(&Pace::Arrow)), f("attack_after_spell_ms", m(&Pace::AttackAfterSpell)),
           f("attack_after_arrow_ms", m(&Pace::AttackAfterArrow)),
           f("spell_after_attack_ms", m(&Pace::SpellAfterAttack)),
           f("spell_after_arrow_ms", m(&Pace::SpellAfterArrow)),
           f("arrow_after_attack_ms", m(&Pace::ArrowAfterAttack)),
           f("arrow_after_spell_ms", m(&Pace::ArrowAfterSpell)),
           f("combo_attack_after_spell_ms", m(&Pace::ComboAttackAfterSpell)),
           f("combo_attack_least_ms", m(&Pace::ComboAttackLeast)),
           f("combo_spell_after_attack_ms", m(&Pace::ComboSpellAfterAttack)),
           f("combo_spell_least_ms", m(&Pace::ComboSpellLeast)), f("combat_clock_ms", m(&Pace::CombatClock)),
           f("use_key_ms", m(&Pace::UseKey)), f("use_click_ms", m(&Pace::UseClick)),
           f("use_clock_ms", m(&Pace::UseClock));
  }
};

struct Intervals : Pace {
  int64_t Attack = 0;
  int64_t Spell = 0;
  int64_t Use = 0;
  int64_t Potion = 0;  // after an attack or a spell
  int64_t Work = 0;
  int64_t Move = 0;
  int64_t Meditation = 0;      // seated before mana comes
  int64_t Think = 0;           // between two decisions of a creature
  int64_t Cooldown = 0;        // between two attacks of a creature
  bool CreatureClock = false;  // each creature counts from its own blow; else one timer for all

  // The nine own intervals (1 to 60000), then the pace.
  Result<void> Check() const;

  static constexpr auto Own(auto& f) {
    using I = Intervals;
    return f("attack_ms", &I::Attack), f("spell_ms", &I::Spell), f("use_ms", &I::Use),
           f("potion_ms", &I::Potion), f("work_ms", &I::Work), f("move_ms", &I::Move),
           f("meditation_ms", &I::Meditation), f("think_ms", &I::Think), f("cooldown_ms", &I::Cooldown);
  }
  static constexpr auto Fields(auto& f) {
    return Own(f), f("creature_clock", &Intervals::CreatureClock), Pace::Fields<Intervals>(f);
  }
};

}  // namespace tarvik::rules
