// The items of a game (items of server/data.json): a name and a kind, who may use the item, and
// the parts that make it a weapon, armour, food, door, boat, tool and so on. Kinds are free texts
// here; the game server decides what they mean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/fields/fields.h"
#include "model/serverdata/creature.h"
#include "model/world/place.h"

namespace tarvik::serverdata {

using fields::kOmitAbsent;
using fields::kOmitAllZero;
using fields::kOmitEmpty;
using fields::kOmitZero;

// Item holds this by value, not as an optional, so when all members are at their defaults the
// whole object is left out of the item's JSON.
struct Restrictions {
  std::vector<std::string> ForbiddenClasses;  // class ids
  bool WomenOnly = false, MenOnly = false, DwarfBuild = false;
  std::string Faction;  // "royal", "chaos"
  bool NewbieOnly = false;
  int64_t MinLevel = 0;
  std::map<std::string, int64_t> Skills;  // skill id: least value
  bool TwoHanded = false;
  // Fields calls f once per member with the JSON key, the member and, for some, an omission rule.
  // The comma operator runs the calls from left to right, which fixes the order of the keys, and
  // the last call's result is returned. A member not named here is neither written nor read.
  static constexpr auto Fields(auto& f) {
    using R = Restrictions;
    // The omission rules fit the members' defaults: a dropped zero, false or empty value has to
    // come back as the same value. With only MinLevel set to 3, the object is written as
    // {"minLevel": 3}.
    return f("forbiddenClasses", &R::ForbiddenClasses, kOmitEmpty), f("womenOnly", &R::WomenOnly, kOmitZero),
           f("menOnly", &R::MenOnly, kOmitZero), f("dwarfBuild", &R::DwarfBuild, kOmitZero),
           f("faction", &R::Faction, kOmitZero), f("newbieOnly", &R::NewbieOnly, kOmitZero),
           f("minLevel", &R::MinLevel, kOmitZero), f("skills", &R::Skills, kOmitEmpty),
           f("twoHanded", &R::TwoHanded, kOmitZero);
  }
};

struct Weapon {
  int64_t Anim = 0;
  world::Range Hit;
  bool Backstab = false, Poisons = false, Projectile = false, NeedsAmmo = false;
  int64_t StaffPower = 0, StaffDamageBonus = 0, Reinforcement = 0;
  bool DragonSlayer = false;
  int64_t Stamina = 0;
  static constexpr auto Fields(auto& f) {
    using W = Weapon;
    // The hit range has no omission rule, so it is written even when all its values are zero; the
    // other keys appear only when they are set.
    return f("anim", &W::Anim, kOmitZero), f("hit", &W::Hit), f("backstab", &W::Backstab, kOmitZero),
           f("poisons", &W::Poisons, kOmitZero), f("projectile", &W::Projectile, kOmitZero),
           f("needsAmmo", &W::NeedsAmmo, kOmitZero), f("staffPower", &W::StaffPower, kOmitZero),
           f("staffDamageBonus", &W::StaffDamageBonus, kOmitZero),
           f("reinforcement", &W::Reinforcement, kOmitZero), f("dragonSlayer", &W::DragonSlayer, kOmitZero),
           f("stamina", &W::Stamina, kOmitZero);
  }
};

struct Armor {
  std::string Slot;  // "body", "helmet", "shield"
  int64_t Anim = 0;
  int64_t Body = 0;
  std::map<std::string, int64_t> Bodies;  // race id: body number
  world::Range Defense;
  world::Range MagicDefense;
  static constexpr auto Fields(auto& f) {
    using A = Armor;
    // The slot and defense are always written, magicDefense only when it isn't all zero. An armour
    // with just the slot "body" gives {"slot": "body", "defense": {}}.
    return f("slot", &A::Slot), f("anim", &A::Anim, kOmitZero), f("body", &A::Body, kOmitZero),
           f("bodies", &A::Bodies, kOmitEmpty), f("defense", &A::Defense),
           f("magicDefense", &A::MagicDefense, kOmitAllZero);
  }
};

struct Ammo {
  world::Range Hit;
  bool Poisons = false, Paralyzes = false;
  static constexpr auto Fields(auto& f) {
    return f("hit", &Ammo::Hit), f("poisons", &Ammo::Poisons, kOmitZero),
           f("paralyzes", &Ammo::Paralyzes, kOmitZero);
  }
};

struct Nourishment {
  int64_t Hunger = 0, Thirst = 0, Stamina = 0;
  world::Range Health;
  static constexpr auto Fields(auto& f) {
    using N = Nourishment;
    // Health is a range, so it takes the rule for whole objects and is dropped only when all its
    // values are zero; the three plain numbers are dropped one by one at 0.
    return f("hunger", &N::Hunger, kOmitZero), f("thirst", &N::Thirst, kOmitZero),
           f("stamina", &N::Stamina, kOmitZero), f("health", &N::Health, kOmitAllZero);
  }
};

struct Potion {
  std::string Effect;  // "agility", "strength", "health", "mana", "cure_poison", "black"
  world::Range Amount;
  int64_t Duration = 0, Spell = 0, Percent = 0;
  static constexpr auto Fields(auto& f) {
    using P = Potion;
    return f("effect", &P::Effect), f("amount", &P::Amount, kOmitAllZero),
           f("duration", &P::Duration, kOmitZero), f("spell", &P::Spell, kOmitZero),
           f("percent", &P::Percent, kOmitZero);
  }
};

struct Door {
  bool Closed = false, Locked = false;
  int64_t OpenItem = 0, ClosedItem = 0, LockedItem = 0;  // the item of each state
  static constexpr auto Fields(auto& f) {
    using D = Door;
    return f("closed", &D::Closed, kOmitZero), f("locked", &D::Locked, kOmitZero),
           f("openItem", &D::OpenItem, kOmitZero), f("closedItem", &D::ClosedItem, kOmitZero),
           f("lockedItem", &D::LockedItem, kOmitZero);
  }
};

struct Sign {
  std::string Text;
  int64_t Graphic = 0;
  static constexpr auto Fields(auto& f) {
    // kOmitZero drops a text when it is empty, just as it drops a number at 0.
    return f("text", &Sign::Text, kOmitZero), f("graphic", &Sign::Graphic, kOmitZero);
  }
};

struct Boat {
  int64_t Body = 0;
  // Unlike a weapon's hit or an armour's defense, both ranges are left out when all zero, so a
  // boat with neither set carries neither key.
  world::Range Hit, Defense;
  int64_t MinSkill = 0;
  double Speed = 0;
  bool Suit = false;
  // Raw bytes, not texts: the bytes 1, 2, 3 are written as "AQID". An empty list is left out
  // rather than written as an empty text.
  std::vector<std::byte> Boards, Keeps;  // written as base64 texts
  std::string Refusal;
  static constexpr auto Fields(auto& f) {
    using B = Boat;
    return f("body", &B::Body, kOmitZero), f("hit", &B::Hit, kOmitAllZero),
           f("defense", &B::Defense, kOmitAllZero), f("minSkill", &B::MinSkill, kOmitZero),
           f("speed", &B::Speed, kOmitZero), f("suit", &B::Suit, kOmitZero),
           f("boards", &B::Boards, kOmitEmpty), f("keeps", &B::Keeps, kOmitEmpty),
           f("refusal", &B::Refusal, kOmitZero);
  }
};

struct Crafting {
  // IsZero names each of these numbers and Materials by hand. A new member has to be added there
  // as well as in Fields, or a part that sets only that member would count as nothing to craft.
  int64_t SmithingSkill = 0, Iron = 0, Silver = 0, Gold = 0;
  int64_t CarpentrySkill = 0, Wood = 0, ElvenWood = 0;
  int64_t AlchemySkill = 0, TailoringSkill = 0;
  std::vector<ItemStack> Materials;
  int64_t Recipe = 0;

  // Nothing to craft: the importers leave such a part out.
  bool IsZero() const;

  static constexpr auto Fields(auto& f) {
    using C = Crafting;
    return f("smithingSkill", &C::SmithingSkill, kOmitZero), f("iron", &C::Iron, kOmitZero),
           f("silver", &C::Silver, kOmitZero), f("gold", &C::Gold, kOmitZero),
           f("carpentrySkill", &C::CarpentrySkill, kOmitZero), f("wood", &C::Wood, kOmitZero),
           f("elvenWood", &C::ElvenWood, kOmitZero), f("alchemySkill", &C::AlchemySkill, kOmitZero),
           f("tailoringSkill", &C::TailoringSkill, kOmitZero), f("materials", &C::Materials, kOmitEmpty),
           f("recipe", &C::Recipe, kOmitZero);
  }
};

struct Tool {
  // MagicDefense and StaffPower share their key names with Armor and Weapon but stand inside the
  // tool's own object, so one item can have a weapon part and a tool part without a clash.
  world::Range MagicDefense;
  int64_t StaffPower = 0;
  std::string Work;  // "rod", "net", "axe", "pick", "hammer", "saw"
  bool Second = false;
  static constexpr auto Fields(auto& f) {
    return f("magicDefense", &Tool::MagicDefense, kOmitAllZero),
           f("staffPower", &Tool::StaffPower, kOmitZero), f("work", &Tool::Work, kOmitZero),
           f("second", &Tool::Second, kOmitZero);
  }
};

struct Mineral {
  int64_t Ingot = 0;  // item number
  int64_t Skill = 0;
  static constexpr auto Fields(auto& f) {
    return f("ingot", &Mineral::Ingot), f("skill", &Mineral::Skill, kOmitZero);
  }
};

struct Pass {
  int64_t From = 0;
  world::Position To;
  static constexpr auto Fields(auto& f) { return f("from", &Pass::From), f("to", &Pass::To); }
};

// Plain members are stored directly, while an optional part says by its presence that the item has
// it. A part that is present but holds only defaults is still written, as only an absent one is
// dropped. Nothing here ties Kind to the parts, so code that fills an item has to set both to
// match.
struct Item {
  std::string Name;
  std::string Kind;  // "food", "weapon", "armor", "tree", "door", ...
  int64_t Graphic = 0;
  int64_t Value = 0;    // price
  bool Fixed = false;   // cannot be picked up
  bool NoDrop = false;  // not dropped on death
  Restrictions Restrict;
  // The type needs its namespace because the member has the same name: inside Item, Weapon means
  // the member once it is declared, and the bare name used for the type as well would make the
  // struct ill-formed. The same holds for the parts below.
  std::optional<serverdata::Weapon> Weapon;
  std::optional<serverdata::Armor> Armor;
  std::optional<serverdata::Ammo> Ammo;
  std::optional<serverdata::Nourishment> Nourishment;
  std::optional<serverdata::Potion> Potion;
  std::optional<serverdata::Door> Door;
  std::optional<serverdata::Sign> Sign;
  std::optional<serverdata::Boat> Boat;
  std::optional<serverdata::Crafting> Crafting;
  std::optional<serverdata::Tool> Tool;
  std::optional<serverdata::Mineral> Mineral;
  int64_t Ore = 0;            // a deposit's ore item
  int64_t Wood = 0;           // a tree's wood item
  std::vector<int64_t> Axes;  // the tools that can cut a tree
  bool Warm = false;
  std::string Board;  // a forum's board id
  std::optional<serverdata::Pass> Pass;
  int64_t Spell = 0;  // the spell it teaches
  int64_t Key = 0;
  int64_t Sound = 0;
  bool Restock = false;
  bool Premium = false;
  std::map<std::string, int64_t> Prices;  // in further currencies

  static constexpr auto Fields(auto& f) {
    using I = Item;
    // Name and kind are always written. Restrictions are dropped by content and the parts by
    // absence, so an item with only a name and a kind set gives just those two keys.
    return f("name", &I::Name), f("kind", &I::Kind), f("graphic", &I::Graphic, kOmitZero),
           f("value", &I::Value, kOmitZero), f("fixed", &I::Fixed, kOmitZero),
           f("noDrop", &I::NoDrop, kOmitZero), f("restrictions", &I::Restrict, kOmitAllZero),
           f("weapon", &I::Weapon, kOmitAbsent), f("armor", &I::Armor, kOmitAbsent),
           f("ammo", &I::Ammo, kOmitAbsent), f("nourishment", &I::Nourishment, kOmitAbsent),
           f("potion", &I::Potion, kOmitAbsent), f("door", &I::Door, kOmitAbsent),
           f("sign", &I::Sign, kOmitAbsent), f("boat", &I::Boat, kOmitAbsent),
           f("crafting", &I::Crafting, kOmitAbsent), f("tool", &I::Tool, kOmitAbsent),
           f("mineral", &I::Mineral, kOmitAbsent), f("ore", &I::Ore, kOmitZero),
           f("wood", &I::Wood, kOmitZero), f("axes", &I::Axes, kOmitEmpty), f("warm", &I::Warm, kOmitZero),
           f("board", &I::Board, kOmitZero), f("pass", &I::Pass, kOmitAbsent),
           f("spell", &I::Spell, kOmitZero), f("key", &I::Key, kOmitZero), f("sound", &I::Sound, kOmitZero),
           f("restock", &I::Restock, kOmitZero), f("premium", &I::Premium, kOmitZero),
           f("prices", &I::Prices, kOmitEmpty);
  }
};

}  // namespace tarvik::serverdata
