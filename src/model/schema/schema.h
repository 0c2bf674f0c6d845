// The character schema of a game (schema/character.toml): what a character can be (classes,
// races, genders, home towns, skills), its slots, what every new character starts with, which
// skill plays each engine mechanic, and the game's hard limits. Entries are named by their
// lower-case id in files and by their place in their list, from 0, everywhere else, so a list's
// order is part of the game's data.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "model/schema/roles.h"
#include "model/world/place.h"

namespace tarvik::schema {

// The five attributes, as a class's fixed start or a race's bonus.
struct Bonus {
  int64_t Strength = 0, Agility = 0, Intelligence = 0, Charisma = 0, Constitution = 0;
  static constexpr auto Fields(auto& f) {
    return f("strength", &Bonus::Strength), f("agility", &Bonus::Agility),
           f("intelligence", &Bonus::Intelligence), f("charisma", &Bonus::Charisma),
           f("constitution", &Bonus::Constitution);
  }
};

// The engine's trait names, in their order.
inline constexpr std::string_view kTraits[] = {"sneak",  "disarm",     "pickpocket", "hide",
                                               "sailor", "camouflage", "backstab",   "raise_with_lute"};

struct Class {
  std::string ID;
  std::string Name;
  int64_t Mana = 0;
  int64_t ManaRoll = 0;  // 0: no roll
  int64_t Spell = 0;     // 0: none
  std::vector<int64_t> Spells;
  int64_t ManaSpread = 0;
  int64_t Inventory = 0;  // 0: the schema's sizes.inventory
  double ManaPerIntelligence = 0;
  std::vector<std::string> Traits;
  std::optional<Bonus> Attributes;  // absent: the dice roll them
  std::optional<bool> Creatable;    // absent: creatable

  std::pair<std::string_view, std::string_view> Key() const { return {ID, Name}; }
  static constexpr auto Fields(auto& f) {
    using C = Class;
    return f("id", &C::ID), f("name", &C::Name), f("mana", &C::Mana), f("mana_roll", &C::ManaRoll),
           f("spell", &C::Spell), f("spells", &C::Spells), f("mana_spread", &C::ManaSpread),
           f("inventory", &C::Inventory), f("mana_per_intelligence", &C::ManaPerIntelligence),
           f("traits", &C::Traits), f("attributes", &C::Attributes), f("creatable", &C::Creatable);
  }
};

struct Race {
  std::string ID;
  std::string Name;
  schema::Bonus Bonus;
  int64_t Body = 0;
  int64_t Clothes = 0;
  std::vector<int64_t> GenderClothes;  // empty, or one per gender
  bool Short = false;
  std::vector<std::vector<int64_t>> Heads;  // per gender: first and last head
  std::vector<int64_t> Naked;               // per gender

  std::pair<std::string_view, std::string_view> Key() const { return {ID, Name}; }
  static constexpr auto Fields(auto& f) {
    using R = Race;
    return f("id", &R::ID), f("name", &R::Name), f("bonus", &R::Bonus), f("body", &R::Body),
           f("clothes", &R::Clothes), f("gender_clothes", &R::GenderClothes), f("short", &R::Short),
           f("heads", &R::Heads), f("naked", &R::Naked);
  }
};

struct Gender {
  std::string ID;
  std::string Name;
  bool Woman = false;

  std::pair<std::string_view, std::string_view> Key() const { return {ID, Name}; }
  static constexpr auto Fields(auto& f) {
    return f("id", &Gender::ID), f("name", &Gender::Name), f("woman", &Gender::Woman);
  }
};

// A home town or a skill.
struct Entry {
  std::string ID;
  std::string Name;
  std::optional<bool> Creatable;  // absent: creatable (read for homes only)

  std::pair<std::string_view, std::string_view> Key() const { return {ID, Name}; }
  static constexpr auto Fields(auto& f) {
    return f("id", &Entry::ID), f("name", &Entry::Name), f("creatable", &Entry::Creatable);
  }
};

struct Sizes {
  int64_t Inventory = 0, Bank = 0, Spells = 0;
  static constexpr auto Fields(auto& f) {
    return f("inventory", &Sizes::Inventory), f("bank", &Sizes::Bank), f("spells", &Sizes::Spells);
  }
};

struct StartItem {
  int64_t Item = 0;
  int64_t Amount = 0;
  bool Equipped = false;
  std::vector<std::string> Classes;  // not empty: only these classes
  std::vector<std::string> Except;
  bool Clothes = false;  // the clothes the new character wears

  // Whether a class (by id, compared byte for byte) gets the item.
  bool For(std::string_view classID) const;

  static constexpr auto Fields(auto& f) {
    using S = StartItem;
    return f("item", &S::Item), f("amount", &S::Amount), f("equipped", &S::Equipped),
           f("classes", &S::Classes), f("except", &S::Except), f("clothes", &S::Clothes);
  }
};

struct Start {
  int64_t SkillPoints = 0;
  bool SkillsLater = false;
  std::vector<StartItem> Items;
  double Noble = 0;
  double Plebeian = 0;
  world::Range Hit;
  int64_t Dice = 0;     // 0: the engine's own dice
  world::Range Health;  // 0..0: not set
  bool HealthIsConstitution = false;
  world::Range Stamina;   // 0..0: not set
  world::Position Place;  // all zero: born at home

  static constexpr auto Fields(auto& f) {
    using S = Start;
    return f("skill_points", &S::SkillPoints), f("skills_later", &S::SkillsLater), f("items", &S::Items),
           f("noble", &S::Noble), f("plebeian", &S::Plebeian), f("hit", &S::Hit), f("dice", &S::Dice),
           f("health", &S::Health), f("health_constitution", &S::HealthIsConstitution),
           f("stamina", &S::Stamina), f("place", &S::Place);
  }
};

struct Limits {
  int64_t NewbieLevel = 0, MaxLevel = 0, MaxExp = 0, MaxSkill = 0, MaxGold = 0, MaxStack = 0,
          MaxAttribute = 0, CharactersPerAccount = 0;

  // Characters an account may hold: 0 or less means 1.
  int64_t Characters() const { return CharactersPerAccount > 0 ? CharactersPerAccount : 1; }

  friend bool operator==(const Limits&, const Limits&) = default;
  static constexpr auto Fields(auto& f) {
    using L = Limits;
    return f("newbie_level", &L::NewbieLevel), f("max_level", &L::MaxLevel), f("max_exp", &L::MaxExp),
           f("max_skill", &L::MaxSkill), f("max_gold", &L::MaxGold), f("max_stack", &L::MaxStack),
           f("max_attribute", &L::MaxAttribute), f("characters_per_account", &L::CharactersPerAccount);
  }
};

class Schema {
 public:
  std::vector<Class> Classes;
  std::vector<Race> Races;
  std::vector<Gender> Genders;
  std::vector<Entry> Homes;
  std::vector<Entry> Skills;
  schema::Sizes Sizes;
  schema::Start Start;
  std::map<std::string, std::string> RoleSkills;  // mechanic name to skill id
  schema::Limits Limits;

  // The first problem of the schema, or nothing. Changes nothing.
  Result<void> Check() const;

  // Queries by place in a list; a place outside the list gives false (or the base inventory).
  bool ClassCreatable(int64_t n) const;
  bool HomeCreatable(int64_t n) const;
  bool FixedAttributes(int64_t n) const;
  bool Has(int64_t n, std::string_view trait) const;
  int64_t InventoryOf(int64_t n) const;
  // The most inventory slots any class has.
  int64_t MaxInventory() const;
  // The skill roles that loading built.
  schema::Roles Roles() const { return skillRoles_; }

  static constexpr auto Fields(auto& f) {
    using S = Schema;
    return f("classes", &S::Classes), f("races", &S::Races), f("genders", &S::Genders), f("homes", &S::Homes),
           f("skills", &S::Skills), f("sizes", &S::Sizes), f("start", &S::Start), f("roles", &S::RoleSkills),
           f("limits", &S::Limits);
  }

 private:
  friend Result<Schema> DecodeSchema(std::string_view text);
  schema::Roles skillRoles_;
};

// Reads and checks schema/character.toml of a content folder. Every failure is "schema: %w",
// with the zero schema.
Result<Schema> LoadSchema(const files::Path& folder);
// The same from the file's bytes.
Result<Schema> DecodeSchema(std::string_view text);

// ---- lists of keyed entries (classes, races, genders, homes, skills)

template <class E>
concept Keyed = requires(const E& e) {
  { e.Key() } -> std::same_as<std::pair<std::string_view, std::string_view>>;
};

// Whether an id is a lower-case letter (any script) or an ASCII digit, then lower-case letters,
// digits, underscores and hyphens.
bool IsEntryID(std::string_view id);

// One to 255 entries, each with a valid id, a name, and an id of its own.
Result<void> CheckUnique(std::span<const std::pair<std::string_view, std::string_view>> keys);

template <Keyed E>
Result<void> Unique(std::span<const E> entries) {
  std::vector<std::pair<std::string_view, std::string_view>> keys;
  keys.reserve(entries.size());
  for (const E& entry : entries) keys.push_back(entry.Key());
  return CheckUnique(keys);
}

// The place of the first entry whose id is `id` (byte for byte).
template <Keyed E>
std::optional<int64_t> Index(std::span<const E> entries, std::string_view id) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].Key().first == id) return static_cast<int64_t>(i);
  return std::nullopt;
}
template <Keyed E>
std::optional<int64_t> Index(const std::vector<E>& entries, std::string_view id) {
  return Index(std::span<const E>(entries), id);
}

template <Keyed E>
std::vector<std::string> Names(std::span<const E> entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const E& entry : entries) names.emplace_back(entry.Key().second);
  return names;
}

}  // namespace tarvik::schema
