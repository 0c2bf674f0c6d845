// The creatures of a game (npcs of server/data.json): how they look and move, fight, trade and
// what they leave behind; and the item stacks that creatures, quests and crafting name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/fields/fields.h"
#include "model/world/place.h"

namespace tarvik::serverdata {

// An item number with an amount (in a quest's kill list, a creature number with a count).
struct ItemStack {
  int64_t Item = 0;
  int64_t Amount = 0;
  friend bool operator==(const ItemStack&, const ItemStack&) = default;
  static constexpr auto Fields(auto& f) {
    return f("item", &ItemStack::Item), f("amount", &ItemStack::Amount);
  }
};

struct NPCCombat {
  bool Attackable = false;
  bool Hostile = false;
  world::Range HP;
  world::Range Hit;
  int64_t Defense = 0, AttackPower = 0, Evasion = 0;
  bool Poisons = false, ImmuneParalysis = false, ExactHit = false;
  int64_t MagicDefense = 0;
  bool ImmuneSpells = false;
  int64_t MagicResistance = 0;
  std::vector<int64_t> Spells;
  static constexpr auto Fields(auto& f) {
    using C = NPCCombat;
    using fields::kOmitZero, fields::kOmitAllZero;
    return f("attackable", &C::Attackable, kOmitZero), f("hostile", &C::Hostile, kOmitZero),
           f("hp", &C::HP, kOmitAllZero), f("hit", &C::Hit, kOmitAllZero),
           f("defense", &C::Defense, kOmitZero), f("attackPower", &C::AttackPower, kOmitZero),
           f("evasion", &C::Evasion, kOmitZero), f("poisons", &C::Poisons, kOmitZero),
           f("immuneParalysis", &C::ImmuneParalysis, kOmitZero), f("exactHit", &C::ExactHit, kOmitZero),
           f("magicDefense", &C::MagicDefense, kOmitZero), f("immuneSpells", &C::ImmuneSpells, kOmitZero),
           f("magicResistance", &C::MagicResistance, kOmitZero), f("spells", &C::Spells, fields::kOmitEmpty);
  }
};

struct Drop {
  int64_t Item = 0;
  world::Range Amount;
  double Chance = 0;  // percent
  static constexpr auto Fields(auto& f) {
    return f("item", &Drop::Item), f("amount", &Drop::Amount), f("chance", &Drop::Chance);
  }
};

struct NPCLoot {
  int64_t Exp = 0, Gold = 0;
  std::vector<ItemStack> Items;  // what it carries
  bool RestockItems = false;
  std::vector<Drop> Drops;
  bool DropsFromRandom = false;  // how DropOdds reads the chances

  // The odds in percent of drop i (a valid index): its chance, at most 100; with
  // DropsFromRandom scaled by (i + 1) / the number of drops.
  double DropOdds(size_t i) const;

  static constexpr auto Fields(auto& f) {
    using L = NPCLoot;
    using fields::kOmitZero, fields::kOmitEmpty;
    return f("exp", &L::Exp, kOmitZero), f("gold", &L::Gold, kOmitZero), f("items", &L::Items, kOmitEmpty),
           f("restockItems", &L::RestockItems, kOmitZero), f("drops", &L::Drops, kOmitEmpty),
           f("dropsFromRandom", &L::DropsFromRandom, kOmitZero);
  }
};

// A creature a trainer offers.
struct Creature {
  int64_t NPC = 0;
  std::string Name;
  static constexpr auto Fields(auto& f) { return f("npc", &Creature::NPC), f("name", &Creature::Name); }
};

struct NPCSounds {
  int64_t Attack = 0, Hurt = 0, Die = 0, Idle = 0;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero;
    return f("attack", &NPCSounds::Attack, kOmitZero), f("hurt", &NPCSounds::Hurt, kOmitZero),
           f("die", &NPCSounds::Die, kOmitZero), f("idle", &NPCSounds::Idle, kOmitZero);
  }
};

// Milliseconds between steps, blows and spells.
struct NPCPace {
  int64_t Step = 0, Blow = 0, Spell = 0;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero;
    return f("stepMs", &NPCPace::Step, kOmitZero), f("blowMs", &NPCPace::Blow, kOmitZero),
           f("spellMs", &NPCPace::Spell, kOmitZero);
  }
};

// What gathering from a creature gives.
struct Worked {
  std::string Gathering;  // as the rules' work section names it
  int64_t Item = 0;
  static constexpr auto Fields(auto& f) {
    return f("gathering", &Worked::Gathering), f("item", &Worked::Item);
  }
};

struct NPC {
  std::string Name;
  std::string Description;
  std::string Role;  // "common", "priest", "guard", "trainer", "banker", ...
  int64_t Body = 0, Head = 0;
  int64_t Heading = 0;
  std::string Movement;  // "static", "random", "hunt_users", ...
  bool Water = false;
  bool NoLand = false;
  int64_t Alignment = 0, Faction = 0;
  NPCCombat Combat;
  NPCLoot Loot;
  bool Respawns = false, RespawnAtHome = false;
  world::Range RespawnDelay;
  int64_t Tameable = 0;
  bool Trades = false;
  std::string Buys;  // an item kind
  std::string Tailor;
  int64_t Inflation = 0;
  std::string Currency;
  std::vector<Creature> Creatures;
  std::vector<std::string> Phrases;
  NPCSounds Sounds;
  NPCPace Pace;
  int64_t Level = 0, Sight = 0, Reach = 0, KeepAway = 0;
  std::optional<Worked> Work;

  static constexpr auto Fields(auto& f) {
    using N = NPC;
    using fields::kOmitZero, fields::kOmitAllZero, fields::kOmitEmpty;
    return f("name", &N::Name), f("description", &N::Description, kOmitZero), f("role", &N::Role),
           f("body", &N::Body, kOmitZero), f("head", &N::Head, kOmitZero),
           f("heading", &N::Heading, kOmitZero), f("movement", &N::Movement),
           f("water", &N::Water, kOmitZero), f("noLand", &N::NoLand, kOmitZero),
           f("alignment", &N::Alignment, kOmitZero), f("faction", &N::Faction, kOmitZero),
           f("combat", &N::Combat, kOmitAllZero), f("loot", &N::Loot, kOmitAllZero),
           f("respawns", &N::Respawns, kOmitZero), f("respawnAtHome", &N::RespawnAtHome, kOmitZero),
           f("respawnDelay", &N::RespawnDelay, kOmitAllZero), f("tameable", &N::Tameable, kOmitZero),
           f("trades", &N::Trades, kOmitZero), f("buys", &N::Buys, kOmitZero),
           f("tailor", &N::Tailor, kOmitZero), f("inflation", &N::Inflation, kOmitZero),
           f("currency", &N::Currency, kOmitZero), f("creatures", &N::Creatures, kOmitEmpty),
           f("phrases", &N::Phrases, kOmitEmpty), f("sounds", &N::Sounds, kOmitAllZero),
           f("pace", &N::Pace, kOmitAllZero), f("level", &N::Level, kOmitZero),
           f("sight", &N::Sight, kOmitZero), f("reach", &N::Reach, kOmitZero),
           f("keepAway", &N::KeepAway, kOmitZero), f("worked", &N::Work, fields::kOmitAbsent);
  }
};

}  // namespace tarvik::serverdata
