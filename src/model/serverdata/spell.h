// The spells of a game (spells of server/data.json): what casting costs and needs, what it shows,
// and the effects it has on its targets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/fields/fields.h"
#include "model/world/place.h"

namespace tarvik::serverdata {

struct Effect {
  std::string Kind;  // "raise", "lower", "poison", "summon", ...
  std::string Stat;  // for raise and lower: "health", "mana", ...
  world::Range Amount;
  int64_t NPC = 0;   // for summon
  int64_t Item = 0;  // for materialize
  int64_t Count = 0;
  int64_t FX = 0, Sound = 0, Delay = 0;
  double Factor = 0;
  world::Position To;
  static constexpr auto Fields(auto& f) {
    using E = Effect;
    using fields::kOmitZero, fields::kOmitAllZero;
    return f("kind", &E::Kind), f("stat", &E::Stat, kOmitZero), f("amount", &E::Amount, kOmitAllZero),
           f("npc", &E::NPC, kOmitZero), f("item", &E::Item, kOmitZero), f("count", &E::Count, kOmitZero),
           f("fx", &E::FX, kOmitZero), f("sound", &E::Sound, kOmitZero), f("delay", &E::Delay, kOmitZero),
           f("factor", &E::Factor, kOmitZero), f("to", &E::To, kOmitAllZero);
  }
};

struct SpellArea {
  int64_t Side = 0;  // the area's size
  bool Users = false, Creatures = false;
  static constexpr auto Fields(auto& f) {
    return f("side", &SpellArea::Side), f("users", &SpellArea::Users, fields::kOmitZero),
           f("creatures", &SpellArea::Creatures, fields::kOmitZero);
  }
};

struct Spell {
  std::string Name;
  std::string Description;
  std::string Words;  // what the caster says
  std::string CasterMessage, TargetMessage, SelfMessage;
  std::string Target;  // "user", "npc", "anyone", "terrain"
  int64_t Sound = 0;
  int64_t FX = 0;
  int64_t Loops = 0;  // how many times the effect plays, read with the shape's EffectPlays
  int64_t MinSkill = 0;
  int64_t Mana = 0, Stamina = 0, Health = 0;
  bool SelfOnly = false;
  int64_t NeedStaff = 0;
  bool StaffAffected = false;
  bool Resistable = false;
  int64_t Travel = 0;          // graphic of its travelling projectile
  int64_t TravelParticle = 0;  // particle system of the projectile
  int64_t Particle = 0;        // particle system shown on the target
  int64_t ParticleLife = 0;
  int64_t Duration = 0;
  std::vector<Effect> Effects;
  std::optional<SpellArea> Area;

  // Whether the spell harms its target's state. Lowering health is damage, not a debuff, and
  // settles the answer at once.
  bool Debuff() const;

  static constexpr auto Fields(auto& f) {
    using S = Spell;
    using fields::kOmitZero;
    return f("name", &S::Name), f("description", &S::Description, kOmitZero),
           f("words", &S::Words, kOmitZero), f("casterMessage", &S::CasterMessage, kOmitZero),
           f("targetMessage", &S::TargetMessage, kOmitZero), f("selfMessage", &S::SelfMessage, kOmitZero),
           f("target", &S::Target), f("sound", &S::Sound, kOmitZero), f("fx", &S::FX, kOmitZero),
           f("loops", &S::Loops, kOmitZero), f("minSkill", &S::MinSkill, kOmitZero),
           f("mana", &S::Mana, kOmitZero), f("stamina", &S::Stamina, kOmitZero),
           f("health", &S::Health, kOmitZero), f("selfOnly", &S::SelfOnly, kOmitZero),
           f("needStaff", &S::NeedStaff, kOmitZero), f("staffAffected", &S::StaffAffected, kOmitZero),
           f("resistable", &S::Resistable, kOmitZero), f("travel", &S::Travel, kOmitZero),
           f("travelParticle", &S::TravelParticle, kOmitZero), f("particle", &S::Particle, kOmitZero),
           f("particleLife", &S::ParticleLife, kOmitZero), f("duration", &S::Duration, kOmitZero),
           f("effects", &S::Effects), f("area", &S::Area, fields::kOmitAbsent);
  }
};

}  // namespace tarvik::serverdata
