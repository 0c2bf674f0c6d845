// Factions (rules/faction.toml: the royal and chaos sides with ranks, uniforms and posts),
// reputation (rules/reputation.toml: what each deed moves) and magic (rules/magic.toml: spell
// power, staffs, taming, stealing, mana, auras, area spells, portals).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "model/rules/by_class.h"
#include "model/world/place.h"

namespace tarvik::rules {

// One set of vestment and armor numbers, with the armor optionally chosen by class. ByClass, keyed
// by class id, is what the field list exposes; ArmorOf reads byClass_ instead, which is keyed by
// class number and open to outside code only through the friend Binding.
class UniformSet {
 public:
  int64_t Vestment = 0;
  // Also the answer of ArmorOf for a class without an entry of its own.
  int64_t Armor = 0;
  std::map<std::string, int64_t> ByClass;  // armor by class id

  // Bound: the armor of class n.
  int64_t ArmorOf(int64_t n) const {
    // Uses find rather than operator[]: the method is const, and a missing class must not gain an
    // entry of 0.
    const auto found = byClass_.find(n);
    return found == byClass_.end() ? Armor : found->second;
  }

  // The comma operator calls f for one member after another from left to right, so a walk sees the
  // keys in this order. byClass_ is not listed and stays out of such a walk.
  static constexpr auto Fields(auto& f) {
    return f("vestment", &UniformSet::Vestment), f("armor", &UniformSet::Armor),
           f("by_class", &UniformSet::ByClass);
  }

 private:
  friend struct Binding;
  std::map<int64_t, int64_t> byClass_;
};

// Faction::Check wants both counts and the numbers of both sets to be at least 1, so neither set
// may be left at its defaults.
struct Uniform {
  int64_t Vestments = 0;
  int64_t Armors = 0;
  UniformSet Tall;
  UniformSet Short;  // for the short races
  static constexpr auto Fields(auto& f) {
    return f("vestments", &Uniform::Vestments), f("armors", &Uniform::Armors), f("tall", &Uniform::Tall),
           f("short", &Uniform::Short);
  }
};

struct Side {
  int64_t Kills = 0;  // victims of the other side asked of a recruit
  std::vector<std::string> Titles;
  // The prefix picks the type, since the member takes over its name inside Side.
  rules::Uniform Uniform;
  static constexpr auto Fields(auto& f) {
    return f("kills", &Side::Kills), f("titles", &Side::Titles), f("uniform", &Side::Uniform);
  }
};

struct Post {
  int64_t NPC = 0;
  // Faction::Check accepts a map from 1 up, with X and Y from 1 to 4096 inclusive.
  world::Position At;
  static constexpr auto Fields(auto& f) { return f("npc", &Post::NPC), f("at", &Post::At); }
};

struct Faction {
  // Must be at least 1, like the enlistment level and maximum; the two bonuses may be 0.
  int64_t KillsPerReward = 0;
  int64_t EnlistmentBonus = 0;
  int64_t RewardBonus = 0;
  int64_t EnlistmentLevel = 0;
  int64_t MaxEnlistments = 0;
  // Strictly greater than MaxEnlistments, so no permitted number of enlistments can equal it.
  int64_t BannedForever = 0;
  Side Royal;
  Side Chaos;
  std::vector<Post> Posts;

  Result<void> Check() const;
  static constexpr auto Fields(auto& f) {
    using F = Faction;
    return f("kills_per_reward", &F::KillsPerReward), f("enlistment_bonus", &F::EnlistmentBonus),
           f("reward_bonus", &F::RewardBonus), f("enlistment_level", &F::EnlistmentLevel),
           f("max_enlistments", &F::MaxEnlistments), f("banned_forever", &F::BannedForever),
           f("royal", &F::Royal), f("chaos", &F::Chaos), f("posts", &F::Posts);
  }
};

// Each key after max names a deed and, in its last word, the counter it moves.
struct Reputation {
  double Max = 0;
  // Amounts are zero or more, and NaN is refused too. The sign therefore cannot tell which way a
  // counter moves; the code that applies an amount has to know it.
  double TurnCriminalBandit = 0, HuntCriminalNoble = 0, AttackCitizenBandit = 0, MurderAssassin = 0,
         AttackGoodBandit = 0, AttackWildPlebeian = 0, KillGoodAssassin = 0, KillWildPlebeian = 0,
         KillEvilNoble = 0, RedeemBandit = 0, RedeemThief = 0, ReviveCitizenNoble = 0, ComplicityBandit = 0,
         TheftThief = 0, WorkPlebeian = 0;

  Result<void> Check() const;
  // Reputation::Check walks the fields, so a new amount has to be listed here to be checked.
  static constexpr auto Fields(auto& f) {
    using R = Reputation;
    return f("max", &R::Max), f("turn_criminal_bandit", &R::TurnCriminalBandit),
           f("hunt_criminal_noble", &R::HuntCriminalNoble),
           f("attack_citizen_bandit", &R::AttackCitizenBandit), f("murder_assassin", &R::MurderAssassin),
           f("attack_good_bandit", &R::AttackGoodBandit), f("attack_wild_plebeian", &R::AttackWildPlebeian),
           f("kill_good_assassin", &R::KillGoodAssassin), f("kill_wild_plebeian", &R::KillWildPlebeian),
           f("kill_evil_noble", &R::KillEvilNoble), f("redeem_bandit", &R::RedeemBandit),
           f("redeem_thief", &R::RedeemThief), f("revive_citizen_noble", &R::ReviveCitizenNoble),
           f("complicity_bandit", &R::ComplicityBandit), f("theft_thief", &R::TheftThief),
           f("work_plebeian", &R::WorkPlebeian);
  }
};

// The aura around someone meditating, up to a level: an effect or a particle system.
struct Aura {
  int64_t Below = 0;  // 0 on the last aura
  // Exactly one of FX and Particle is above 0, and all auras of a list use the same one.
  int64_t FX = 0;
  int64_t Particle = 0;
  static constexpr auto Fields(auto& f) {
    return f("below", &Aura::Below), f("fx", &Aura::FX), f("particle", &Aura::Particle);
  }
};

class Magic {
 public:
  int64_t LevelPercent = 0;
  std::vector<std::string> StaffClasses;
  int64_t NoStaffPercent = 0;
  int64_t StaffBase = 0;
  int64_t LutePercent = 0;
  int64_t MinAttribute = 0;
  // Magic::Check wants the default and each class's divisor above 0; NaN fails.
  ByClass<double> Taming;
  // Each range satisfies 0 <= Min <= Max, so a fixed amount with Min equal to Max is valid.
  ByClass<world::Range> StolenGold;
  int64_t ManaPercent = 0;
  std::vector<Aura> Auras;
  bool CreaturesImmobilize = false;
  int64_t ResistancePractice = 0;  // 1 when unset
  bool AnnounceOnce = false;
  int64_t AreaFalloff = 0;
  bool AreaNeedsTarget = false;
  bool CreatureStates = false;
  bool MimicCreatures = false;
  int64_t PortalOpensMs = 0;
  int64_t PortalClosesMs = 0;

  Result<void> Check() const;
  // Bound: whether class n's offensive magic depends on a staff.
  bool Staff(int64_t n) const {
    // The bounds come before the index, so n = -1 or n = staff_.size() gives false rather than
    // reading outside the vector.
    return n >= 0 && static_cast<uint64_t>(n) < staff_.size() && staff_[static_cast<size_t>(n)];
  }

  static constexpr auto Fields(auto& f) {
    using M = Magic;
    return f("level_percent", &M::LevelPercent), f("staff_classes", &M::StaffClasses),
           f("no_staff_percent", &M::NoStaffPercent), f("staff_base", &M::StaffBase),
           f("lute_percent", &M::LutePercent), f("min_attribute", &M::MinAttribute), f("taming", &M::Taming),
           f("stolen_gold", &M::StolenGold), f("mana_percent", &M::ManaPercent), f("auras", &M::Auras),
           f("creatures_immobilize", &M::CreaturesImmobilize),
           f("resistance_practice", &M::ResistancePractice), f("announce_once", &M::AnnounceOnce),
           f("area_falloff", &M::AreaFalloff), f("area_needs_target", &M::AreaNeedsTarget),
           f("creature_states", &M::CreatureStates), f("mimic_creatures", &M::MimicCreatures),
           f("portal_opens_ms", &M::PortalOpensMs), f("portal_closes_ms", &M::PortalClosesMs);
  }

 private:
  friend struct Binding;
  // Indexed by class number, unlike StaffClasses, which holds strings; while it is empty, Staff is
  // false for every n.
  std::vector<bool> staff_;
};

}  // namespace tarvik::rules
