// The quests of a game (quests of server/data.json): who gives them, who may take them, what
// they ask for in which steps and what they reward.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/fields/fields.h"
#include "foundation/json/codec.h"
#include "model/serverdata/creature.h"
#include "model/world/place.h"

namespace tarvik::serverdata {

struct QuestStep {
  std::string Do;  // "have", "kill", "talk", "deliver", "find", "say", "other"
  int64_t NPC = 0;
  int64_t Item = 0;
  int64_t Amount = 0;
  std::optional<world::Position> Place;  // for find
  std::string Word;                      // for say
  int64_t After = 0;
  std::vector<ItemStack> Gives;

  // How many times the step counts: its amount, at least 1.
  int64_t Count() const { return Amount > 0 ? Amount : 1; }

  static constexpr auto Fields(auto& f) {
    using S = QuestStep;
    using fields::kOmitZero;
    return f("do", &S::Do), f("npc", &S::NPC, kOmitZero), f("item", &S::Item, kOmitZero),
           f("amount", &S::Amount, kOmitZero), f("place", &S::Place, fields::kOmitAbsent),
           f("word", &S::Word, kOmitZero), f("after", &S::After, kOmitZero),
           f("gives", &S::Gives, fields::kOmitEmpty);
  }
};

struct Quest {
  std::string Name;
  std::string Description;
  int64_t Level = 0;
  std::vector<ItemStack> Kill;  // creature number and count
  std::vector<ItemStack> Bring;
  int64_t Gold = 0, Exp = 0;
  std::vector<ItemStack> Items;  // rewards
  std::vector<int64_t> Givers;
  int64_t MaxLevel = 0;
  std::vector<int64_t> After;  // quests to be done first
  std::vector<std::string> Classes;
  bool Restricted = false;
  bool Repeatable = false;
  std::vector<QuestStep> Steps;
  std::map<std::string, json::Raw> Extra;  // carried unchanged

  static constexpr auto Fields(auto& f) {
    using Q = Quest;
    using fields::kOmitZero, fields::kOmitEmpty;
    return f("name", &Q::Name), f("description", &Q::Description, kOmitZero),
           f("level", &Q::Level, kOmitZero), f("kill", &Q::Kill, kOmitEmpty),
           f("bring", &Q::Bring, kOmitEmpty), f("gold", &Q::Gold, kOmitZero), f("exp", &Q::Exp, kOmitZero),
           f("items", &Q::Items, kOmitEmpty), f("givers", &Q::Givers, kOmitEmpty),
           f("maxLevel", &Q::MaxLevel, kOmitZero), f("after", &Q::After, kOmitEmpty),
           f("classes", &Q::Classes, kOmitEmpty), f("restricted", &Q::Restricted, kOmitZero),
           f("repeatable", &Q::Repeatable, kOmitZero), f("steps", &Q::Steps, kOmitEmpty),
           f("extra", &Q::Extra, kOmitEmpty);
  }
};

}  // namespace tarvik::serverdata
