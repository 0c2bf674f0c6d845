// The two optional sections on who the server plays itself: bots (rules/bots.toml: the
// computer-played characters, their classes, styles, names, routes and quest phrases) and
// creature behaviour (rules/ai.toml: sight, targets, wandering, leashes).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "model/rules/by_class.h"
#include "model/schema/schema.h"

namespace tarvik::rules {

inline constexpr std::string_view kBotTrades[] = {"fish", "chop", "mine", "smith", "carve"};

struct BotClass {
  int64_t Weight = 0;  // 0: never
  std::string Style;   // "fighter", "hybrid" or "caster"
  std::string Trade;   // one of the trades, or empty
  bool NoSpells = false;

  // Messages begin with the prefix ("bots.default").
  Result<void> Check(std::string_view prefix) const;
  friend bool operator==(const BotClass&, const BotClass&) = default;
  static constexpr auto Fields(auto& f) {
    return f("weight", &BotClass::Weight), f("style", &BotClass::Style), f("trade", &BotClass::Trade),
           f("no_spells", &BotClass::NoSpells);
  }
};

struct BotNames {
  std::vector<std::string> Epithets, FemaleEpithets, Given, FemaleGiven;
  static constexpr auto Fields(auto& f) {
    return f("epithets", &BotNames::Epithets), f("female_epithets", &BotNames::FemaleEpithets),
           f("given", &BotNames::Given), f("female_given", &BotNames::FemaleGiven);
  }
};

struct BotRoute {
  std::string Name;
  int64_t MinLevel = 0;
  int64_t MaxLevel = 0;  // 0: no upper bound
  int64_t MaxBots = 0;
  std::vector<std::array<int64_t, 3>> Points;  // map, x, y

  bool Fits(int64_t level) const { return level >= MinLevel && (MaxLevel == 0 || level <= MaxLevel); }
  static constexpr auto Fields(auto& f) {
    return f("name", &BotRoute::Name), f("min_level", &BotRoute::MinLevel),
           f("max_level", &BotRoute::MaxLevel), f("max_bots", &BotRoute::MaxBots),
           f("points", &BotRoute::Points);
  }
};

struct BotQuests {
  std::string Take;  // with a "%d"
  std::string Claim;
  std::string Say;      // with a "%s", or empty
  bool Wanted = false;  // still accepted and tested, no longer acted on
  std::string Taken;
  static constexpr auto Fields(auto& f) {
    return f("take", &BotQuests::Take), f("claim", &BotQuests::Claim), f("say", &BotQuests::Say),
           f("wanted", &BotQuests::Wanted), f("taken", &BotQuests::Taken);
  }
};

class Bots {
 public:
  BotClass Default;
  std::optional<std::map<std::string, BotClass>> Classes;  // absent differs from empty
  BotNames Names;
  std::vector<BotRoute> Routes;
  BotQuests Quests;
  std::string Home;      // the command that takes a ghost home; empty: none
  int64_t HomeWait = 0;  // seconds; 0: never

  Result<void> Check() const;
  // The bot class of a class id (see the rules for styles left empty).
  BotClass Of(std::string_view classID) const;
  // Bound: the bot class of class n, else the default; an empty style reads as "fighter".
  BotClass Class(int64_t n) const;

  static constexpr auto Fields(auto& f) {
    return f("default", &Bots::Default), f("classes", &Bots::Classes), f("names", &Bots::Names),
           f("routes", &Bots::Routes), f("quests", &Bots::Quests), f("home", &Bots::Home),
           f("home_wait", &Bots::HomeWait);
  }

 private:
  friend struct Binding;
  Result<void> resolve(const schema::Schema& schema);
  std::vector<BotClass> byClass_;
};

struct AI {
  int64_t SightX = 0;
  int64_t SightY = 0;
  std::string Pick;  // "scan", "first" or "nearest"
  bool SpareUnseen = false;
  int64_t SpareArrivalsMs = 0;
  int64_t LevelGap = 0;
  int64_t LevelReach = 0;
  bool SpareHigher = false;
  bool ZoneBound = false;
  bool FirstAttacker = false;
  bool Zigzag = false;
  bool HoldAfterBlow = false;
  int64_t WanderOdds = 0;
  int64_t IdleOdds = 0;
  int64_t Leash = 0;
  int64_t MinStepMs = 0;

  Result<void> Check() const;
  struct Size {
    int64_t X = 0, Y = 0;
  };
  Size Sight() const { return {SightX > 0 ? SightX : 10, SightY > 0 ? SightY : 10}; }
  std::string_view Picking() const { return Pick.empty() ? std::string_view("scan") : Pick; }
  int64_t Wandering() const { return WanderOdds > 0 ? WanderOdds : 12; }

  static constexpr auto Fields(auto& f) {
    using A = AI;
    return f("sight_x", &A::SightX), f("sight_y", &A::SightY), f("pick", &A::Pick),
           f("spare_unseen", &A::SpareUnseen), f("spare_arrivals_ms", &A::SpareArrivalsMs),
           f("level_gap", &A::LevelGap), f("level_reach", &A::LevelReach), f("spare_higher", &A::SpareHigher),
           f("zone_bound", &A::ZoneBound), f("first_attacker", &A::FirstAttacker), f("zigzag", &A::Zigzag),
           f("hold_after_blow", &A::HoldAfterBlow), f("wander_odds", &A::WanderOdds),
           f("idle_odds", &A::IdleOdds), f("leash", &A::Leash), f("min_step_ms", &A::MinStepMs);
  }
};

}  // namespace tarvik::rules
