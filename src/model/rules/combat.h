// Combat (rules/combat.toml: modifiers by class, luck, switches of combat behaviour, the acts
// that need combat mode) and progress (rules/progress.toml: experience per level, skill points
// and caps, sailing, gains per level by class).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "model/rules/by_class.h"
#include "model/schema/schema.h"

namespace tarvik::rules {

// Each more than 0 and at most 10.
struct Modifiers {
  double Evasion = 0, MeleeAttack = 0, RangedAttack = 0, MeleeDamage = 0, RangedDamage = 0, Shield = 0;

  Result<void> Check() const;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
  static constexpr auto Fields(auto& f) {
    using M = Modifiers;
    return f("evasion", &M::Evasion), f("melee_attack", &M::MeleeAttack),
           f("ranged_attack", &M::RangedAttack), f("melee_damage", &M::MeleeDamage),
           f("ranged_damage", &M::RangedDamage), f("shield", &M::Shield);
  }
};

// The acts that combat mode may gate.
inline constexpr std::string_view kCombatActs[] = {"attack", "arrow", "spell", "steal", "tame", "hide"};

class Combat {
 public:
  Modifiers Default;
  std::map<std::string, Modifiers> Classes;  // by class id
  std::vector<int64_t> Luck;                 // a chance divisor per ten skill points
  bool ArmsTrainTwiceOnPlayers = false;
  bool StarvingStabs = false;
  bool SlayerWounds = false;
  bool PetBlowsPay = false;
  bool VictimTrainsTactics = false;
  std::string MeditatingAttack;  // "", "wakes" or "ignored"
  std::vector<std::string> CombatMode;
  bool ReviveOnlyInPeace = false;
  bool NoSafety = false;
  bool GoldToKiller = false;

  Result<void> Check() const;
  // The modifiers of a class id, else the default.
  const Modifiers& Of(std::string_view classID) const;
  bool InCombatMode(std::string_view act) const;

  // Bound to the schema:
  const Modifiers& Class(int64_t n) const;
  schema::Roles Roles() const { return roles_; }
  schema::Limits Limits() const { return limits_; }

  static constexpr auto Fields(auto& f) {
    using C = Combat;
    return f("default", &C::Default), f("classes", &C::Classes), f("luck", &C::Luck),
           f("arms_train_twice_on_players", &C::ArmsTrainTwiceOnPlayers),
           f("starving_stabs", &C::StarvingStabs), f("slayer_wounds", &C::SlayerWounds),
           f("pet_blows_pay", &C::PetBlowsPay), f("victim_trains_tactics", &C::VictimTrainsTactics),
           f("meditating_attack", &C::MeditatingAttack), f("combat_mode", &C::CombatMode),
           f("revive_only_in_peace", &C::ReviveOnlyInPeace), f("no_safety", &C::NoSafety),
           f("gold_to_killer", &C::GoldToKiller);
  }

 private:
  friend struct Binding;
  std::vector<Modifiers> byClass_;
  schema::Roles roles_;
  schema::Limits limits_;
};

struct ExpStep {
  int64_t Below = 0;  // 0 on the last step
  double Factor = 0;  // above 1
  static constexpr auto Fields(auto& f) { return f("below", &ExpStep::Below), f("factor", &ExpStep::Factor); }
};

struct Odds {
  int64_t UpTo = 0;  // 0 on the last step
  int64_t OneIn = 0;
  static constexpr auto Fields(auto& f) { return f("up_to", &Odds::UpTo), f("one_in", &Odds::OneIn); }
};

struct Caps {
  int64_t Health = 0, Stamina = 0, Mana = 0, Hit = 0, VeteranLevel = 0, VeteranMana = 0, VeteranHit = 0;
  static constexpr auto Fields(auto& f) {
    return f("health", &Caps::Health), f("stamina", &Caps::Stamina), f("mana", &Caps::Mana),
           f("hit", &Caps::Hit), f("veteran_level", &Caps::VeteranLevel),
           f("veteran_mana", &Caps::VeteranMana), f("veteran_hit", &Caps::VeteranHit);
  }
};

struct Gains {
  std::array<int64_t, 4> Health{};
  std::array<int64_t, 4> Best{};
  int64_t Bonus = 0;
  int64_t MinHealth = 0;  // replaces a health roll below 1, when set
  int64_t Stamina = 0;
  int64_t Hit = 0;
  int64_t VeteranHit = 0;  // 0 keeps Hit
  int64_t ManaPerIntelligence = 0;
  bool Fighter = false;  // reaches the veteran hit cap
  friend bool operator==(const Gains&, const Gains&) = default;
  static constexpr auto Fields(auto& f) {
    using G = Gains;
    return f("health", &G::Health), f("best", &G::Best), f("bonus", &G::Bonus),
           f("min_health", &G::MinHealth), f("stamina", &G::Stamina), f("hit", &G::Hit),
           f("veteran_hit", &G::VeteranHit), f("mana_per_intelligence", &G::ManaPerIntelligence),
           f("fighter", &G::Fighter);
  }
};

class Progress {
 public:
  int64_t FirstLevelExp = 0;
  std::vector<ExpStep> ExpCurve;
  std::vector<int64_t> ExpTable;  // instead of a curve: what each level asks from the second on
  int64_t FirstLevelPoints = 0;
  int64_t LevelPoints = 0;
  int64_t SkillExp = 0;
  std::vector<int64_t> SkillCaps;
  std::vector<Odds> SkillOdds;
  int64_t SkillsStopAt = 0;
  bool LastLevelEmpty = false;
  rules::Caps Caps;
  int64_t SailingLevel = 0;
  int64_t SailingFactor = 0;
  int64_t SailorLevel = 0;         // 0: any
  int64_t SailorSkillDivisor = 0;  // 0 or 1: the whole
  bool SailingReveals = false;
  Gains Default;
  std::map<std::string, Gains> Classes;

  Result<void> Check() const;
  const Gains& Of(std::string_view classID) const;

  // Bound to the schema:
  const Gains& Class(int64_t n) const;
  schema::Limits Limits() const { return limits_; }

  static constexpr auto Fields(auto& f) {
    using P = Progress;
    return f("first_level_exp", &P::FirstLevelExp), f("exp_curve", &P::ExpCurve),
           f("exp_table", &P::ExpTable), f("first_level_points", &P::FirstLevelPoints),
           f("level_points", &P::LevelPoints), f("skill_exp", &P::SkillExp), f("skill_caps", &P::SkillCaps),
           f("skill_odds", &P::SkillOdds), f("skills_stop_at", &P::SkillsStopAt),
           f("last_level_empty", &P::LastLevelEmpty), f("caps", &P::Caps),
           f("sailing_level", &P::SailingLevel), f("sailing_factor", &P::SailingFactor),
           f("sailor_level", &P::SailorLevel), f("sailor_skill_divisor", &P::SailorSkillDivisor),
           f("sailing_reveals", &P::SailingReveals), f("default", &P::Default), f("classes", &P::Classes);
  }

 private:
  friend struct Binding;
  std::vector<Gains> byClass_;
  schema::Limits limits_;
};

}  // namespace tarvik::rules
