// The world section (rules/world.toml): the sounds, effects, particle systems, items and
// creatures the engine uses for fixed purposes, fixed places, the ghost, ambient sounds, night,
// parties, access, rain, priests, the unstuck command, the message of the day and help lines.
// Lookups here apply the defaults that loading does not.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "model/world/place.h"

namespace tarvik::rules {

// On a resource number: 0 is allowed (it names nothing).
inline constexpr fields::Flags kMayBeZero = fields::Flags(1u << 16);

// The numbers start at 0 and are read as they stand: no method of this struct puts a default in
// place of a 0.
struct WorldSounds {
  int64_t Swing = 0, Hit = 0, Struck = 0, Block = 0, Warp = 0, Death = 0, DrawWeapon = 0, Door = 0,
          LevelUp = 0, Eat = 0, Drink = 0, Chop = 0, Fish = 0, Mine = 0, Smith = 0, Carve = 0, GuildJoin = 0,
          GuildFounded = 0, GuildWar = 0, Boat = 0;
  // Lists the members for a visitor: f is called once per pair, with the key and a pointer to the
  // member. These pairs are the only link between the two, so a member added without a pair is not
  // visited, and renaming a key changes what the data must say while renaming a member does not.
  // The other Fields methods below work the same way.
  static constexpr auto Fields(auto& f) {
    using S = WorldSounds;
    // The commas between the calls are operators, so the calls run from left to right in the order
    // written. Only boat carries kMayBeZero; another sound that may name nothing would need the
    // flag too.
    return f("swing", &S::Swing), f("hit", &S::Hit), f("struck", &S::Struck), f("block", &S::Block),
           f("warp", &S::Warp), f("death", &S::Death), f("draw_weapon", &S::DrawWeapon), f("door", &S::Door),
           f("level_up", &S::LevelUp), f("eat", &S::Eat), f("drink", &S::Drink), f("chop", &S::Chop),
           f("fish", &S::Fish), f("mine", &S::Mine), f("smith", &S::Smith), f("carve", &S::Carve),
           f("guild_join", &S::GuildJoin), f("guild_founded", &S::GuildFounded), f("guild_war", &S::GuildWar),
           f("boat", &S::Boat, kMayBeZero);
  }
};

struct WorldEffects {
  int64_t Blood = 0, Warp = 0, Burn = 0;
  static constexpr auto Fields(auto& f) {
    // Burn may name nothing; blood and warp carry no such flag.
    return f("blood", &WorldEffects::Blood), f("warp", &WorldEffects::Warp),
           f("burn", &WorldEffects::Burn, kMayBeZero);
  }
};

struct WorldParticles {
  int64_t Teleport = 0;
  static constexpr auto Fields(auto& f) { return f("teleport", &WorldParticles::Teleport); }
};

struct WorldCreatures {
  int64_t ImperialGuard = 0, FireElemental = 0, SoilElemental = 0;
  static constexpr auto Fields(auto& f) {
    return f("imperial_guard", &WorldCreatures::ImperialGuard),
           f("fire_elemental", &WorldCreatures::FireElemental),
           f("soil_elemental", &WorldCreatures::SoilElemental);
  }
};

// The plain numbers name one item each, while FireStarters and Camouflage are lists, so several
// items can serve the same purpose.
struct WorldItems {
  int64_t Gold = 0, Teleport = 0, Portal = 0, MagicLute = 0, GodsRing = 0, Firewood = 0, Campfire = 0;
  std::vector<int64_t> FireStarters;  // empty: the server's default knife
  std::vector<int64_t> Camouflage;
  static constexpr auto Fields(auto& f) {
    using I = WorldItems;
    return f("gold", &I::Gold), f("teleport", &I::Teleport), f("portal", &I::Portal),
           f("magic_lute", &I::MagicLute), f("gods_ring", &I::GodsRing), f("firewood", &I::Firewood),
           f("campfire", &I::Campfire), f("fire_starters", &I::FireStarters), f("camouflage", &I::Camouflage);
  }
};

struct WorldPlaces {
  world::Position JailCell, JailDoor, Graduation;
  static constexpr auto Fields(auto& f) {
    return f("jail_cell", &WorldPlaces::JailCell), f("jail_door", &WorldPlaces::JailDoor),
           f("graduation", &WorldPlaces::Graduation);
  }
};

struct Ghost {
  int64_t Body = 0;
  int64_t Head = 0;
  int64_t Ship = 0;  // the body of a dead sailor
  double Speed = 0;  // 0 to 4; 0: the pace of the living
  static constexpr auto Fields(auto& f) {
    // Of the three resource numbers here, only the head may be 0.
    return f("body", &Ghost::Body), f("head", &Ghost::Head, kMayBeZero), f("ship", &Ghost::Ship),
           f("speed", &Ghost::Speed);
  }
};

struct AmbientSound {
  // A ceiling, not the sound's own share: with entries of 30 and 100, a roll of 20 lies within
  // both limits and a roll of 70 only within the second.
  int64_t UpTo = 0;  // picked by a roll of at most this out of 100
  int64_t Sound = 0;
  static constexpr auto Fields(auto& f) {
    return f("up_to", &AmbientSound::UpTo), f("sound", &AmbientSound::Sound);
  }
};

struct Ambient {
  std::string Terrain;
  int64_t Odds = 0;
  // Starts at 0, so code that divides or rolls by it has to rule out 0 first.
  int64_t OutOf = 0;
  std::vector<AmbientSound> Sounds;
  static constexpr auto Fields(auto& f) {
    return f("terrain", &Ambient::Terrain), f("odds", &Ambient::Odds), f("out_of", &Ambient::OutOf),
           f("sounds", &Ambient::Sounds);
  }
};

// All four switches start off.
struct Show {
  bool Damage = false, Projectiles = false, InvisibleBlink = false, StaffSeeHidden = false;
  static constexpr auto Fields(auto& f) {
    return f("damage", &Show::Damage), f("projectiles", &Show::Projectiles),
           f("invisible_blink", &Show::InvisibleBlink), f("staff_see_hidden", &Show::StaffSeeHidden);
  }
};

struct Night {
  int64_t From = 0;       // the hour night falls
  int64_t To = 0;         // the hour day breaks
  int64_t UTCOffset = 0;  // of the game's clock
  int64_t Darkness = 0;   // 0: no night

  // The darkness at a time in seconds since 1970 UTC, or 0.
  int64_t Dark(int64_t unixSeconds) const;

  static constexpr auto Fields(auto& f) {
    return f("from", &Night::From), f("to", &Night::To), f("utc_offset", &Night::UTCOffset),
           f("darkness", &Night::Darkness);
  }
};

// Two kinds of default meet here. LevelGap and PayOnSave are optional because 0 and false are
// settings in their own right, so only an absent key takes the default. JoinReach and Power are
// plain numbers, where 0 stands for the default. Code that wants the rule in force should call the
// methods below, not read these fields.
struct PartyRules {
  bool Percentages = false;
  std::optional<int64_t> LevelGap;  // absent differs from 0 (no limit)
  int64_t JoinReach = 0;
  int64_t Power = 0;
  std::optional<bool> PayOnSave;  // absent differs from false
  bool NewbiesWithNewbies = false;
  // Neither percentage has a lookup below, so readers get the numbers as loaded.
  int64_t MinPercent = 0;
  int64_t MaxPercent = 0;

  // An absent gap gives 7, while a written 0 stays 0 and keeps its meaning of no limit. A plain
  // number starting at 0 could not tell the two apart.
  int64_t Gap() const { return LevelGap.value_or(7); }
  // Zero and negative numbers both fall back: 0 and -3 give 2, and 5 stays 5.
  int64_t Reach() const { return JoinReach > 0 ? JoinReach : 2; }
  // The same rule as Reach with another default: 0 gives 100, and 1 stays 1.
  int64_t LeadPower() const { return Power > 0 ? Power : 100; }
  // Absent counts as true, so a game has to write false to turn this off.
  bool PaysOnSave() const { return PayOnSave.value_or(true); }

  static constexpr auto Fields(auto& f) {
    using P = PartyRules;
    return f("percentages", &P::Percentages), f("level_gap", &P::LevelGap), f("join_reach", &P::JoinReach),
           f("power", &P::Power), f("pay_on_save", &P::PayOnSave),
           f("newbies_with_newbies", &P::NewbiesWithNewbies), f("min_percent", &P::MinPercent),
           f("max_percent", &P::MaxPercent);
  }
};

struct Access {
  bool StaffPasses = false;
  std::vector<int64_t> NewbieMaps;
  static constexpr auto Fields(auto& f) {
    return f("staff_passes", &Access::StaffPasses), f("newbie_maps", &Access::NewbieMaps);
  }
};

struct RainRules {
  bool Manual = false, Restful = false;
  int64_t Particle = 0;
  static constexpr auto Fields(auto& f) {
    return f("manual", &RainRules::Manual), f("restful", &RainRules::Restful),
           f("particle", &RainRules::Particle);
  }
};

struct Priests {
  int64_t Reach = 0;
  int64_t Click = 0;                     // 0: Reach
  // The keys are text, so a lookup has to spell the number the same way: creature 12 matches the
  // key 12 but not 012.
  std::map<std::string, int64_t> ByNPC;  // by creature number in decimal

  // The reach within which a priest attends.
  int64_t Attends(int64_t npc, bool byClick) const;
  Result<void> Check() const;

  static constexpr auto Fields(auto& f) {
    return f("reach", &Priests::Reach), f("click", &Priests::Click), f("by_npc", &Priests::ByNPC);
  }
};

struct Unstuck {
  bool Off = false;
  int64_t Cooldown = 0;  // minutes
  int64_t Held = 0;      // minutes
  int64_t Peace = 0;     // seconds
  std::string Command;

  // Only 0 takes the default, unlike PartyRules::Reach: 0 gives 60, 15 stays 15, and a negative
  // number comes back unchanged.
  int64_t CooldownMinutes() const { return Cooldown != 0 ? Cooldown : 60; }
  // A Held of 0 cannot stand for no time at all, since it gives 10.
  int64_t HeldMinutes() const { return Held != 0 ? Held : 10; }
  // Counted in seconds, where the two lookups above count minutes: the default of 60 is one minute
  // here and an hour in CooldownMinutes.
  int64_t PeaceSeconds() const { return Peace != 0 ? Peace : 60; }
  std::string Name() const;
  Result<void> Check() const;

  static constexpr auto Fields(auto& f) {
    return f("off", &Unstuck::Off), f("cooldown", &Unstuck::Cooldown), f("held", &Unstuck::Held),
           f("peace", &Unstuck::Peace), f("command", &Unstuck::Command);
  }
};

// The root that holds the other structs. A new table needs a struct with its own Fields, a member
// here and a pair in World::Fields.
struct World {
  WorldSounds Sounds;
  WorldEffects Effects;
  WorldParticles Particles;
  WorldItems Items;
  WorldCreatures Creatures;
  WorldPlaces Places;
  // The type is qualified because the member has the same name: inside the class, plain Ghost
  // would mean the type in one place and the member in another, which C++ does not allow. The
  // other rules:: members follow the same rule.
  rules::Ghost Ghost;
  rules::Ambient Ambient;
  rules::Show Show;
  rules::Night Night;
  PartyRules Party;
  rules::Access Access;
  RainRules Rain;
  rules::Priests Priests;
  rules::Unstuck Unstuck;
  std::vector<std::string> MOTD;
  bool MOTDPlain = false;
  bool GoldIntoPurse = false;
  std::vector<std::string> Help;

  Result<void> Check() const;
  static constexpr auto Fields(auto& f) {
    using W = World;
    return f("sounds", &W::Sounds), f("effects", &W::Effects), f("particles", &W::Particles),
           f("items", &W::Items), f("creatures", &W::Creatures), f("places", &W::Places),
           f("ghost", &W::Ghost), f("ambient", &W::Ambient), f("show", &W::Show), f("night", &W::Night),
           f("party", &W::Party), f("access", &W::Access), f("rain", &W::Rain), f("priests", &W::Priests),
           f("unstuck", &W::Unstuck), f("motd", &W::MOTD), f("motd_plain", &W::MOTDPlain),
           f("gold_into_purse", &W::GoldIntoPurse), f("help", &W::Help);
  }
};

}  // namespace tarvik::rules
