// The editor's definitions of the world-data entries a GM edits field by field (creatures,
// items, spells, quests), with their Spanish labels and limits, and the plan for the server's
// bots with its validity check. The server fills the values; these tables say what they mean.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/option.h"
#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/json/codec.h"

namespace tarvik::studio {

// One editable value of an entry.
struct Field {
  std::string Key;           // dotted, within the entry's record
  std::string Label;         // Spanish
  std::string Doc;           // Spanish
  std::string Kind;          // "int", "bool", "text" or "choice"
  int64_t Min = 0, Max = 0;  // for "text" the length
  std::vector<Choice> Choices;
  json::Raw Value;  // empty in the tables, filled in replies
  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty, fields::kOmitZero;
    return f("key", &Field::Key), f("label", &Field::Label), f("doc", &Field::Doc), f("kind", &Field::Kind),
           f("min", &Field::Min, kOmitZero), f("max", &Field::Max, kOmitZero),
           f("choices", &Field::Choices, kOmitEmpty), f("value", &Field::Value);
  }
};

// A field of the tables, and the part of the entry it belongs to (empty: every entry).
struct FieldDef {
  studio::Field Field;
  std::string Needs;
};

// An entry kind: its key, its Spanish noun with article, and its fields in order.
struct EntryKind {
  std::string_view Key;
  std::string_view Noun;
  std::span<const FieldDef> Fields;
};

// "npc", "item", "spell" and "quest", in that order.
std::span<const EntryKind> EntryKinds();
// The kind with that key, or null.
const EntryKind* KindOf(std::string_view key);

// Lower-cases the accented Spanish letters to plain ones (á → a, Ñ → n); other letters stay.
std::string Fold(std::string_view text);

struct BotPlan {
  int64_t Count = 0;
  int64_t LevelLow = 0, LevelHigh = 0;
  bool Reuse = false;                      // bring back the bots kept from before
  std::map<std::string, int64_t> Classes;  // class id -> weight
  int64_t Workers = 0;                     // percent
  bool WorkersTrain = false;
  std::vector<std::string> Trades;
  std::string Pvp;  // "off", "low" or "normal"
  int64_t Arena = 0, ArenaLevel = 0;
  bool Breaks = false;

  // The class's share of the bots in whole percent, halves upward.
  int64_t Percent(std::string_view klass) const;

  static constexpr auto Fields(auto& f) {
    using B = BotPlan;
    return f("count", &B::Count), f("level_low", &B::LevelLow), f("level_high", &B::LevelHigh),
           f("reuse", &B::Reuse), f("classes", &B::Classes), f("workers", &B::Workers),
           f("workers_train", &B::WorkersTrain), f("trades", &B::Trades), f("pvp", &B::Pvp),
           f("arena", &B::Arena), f("arena_level", &B::ArenaLevel), f("breaks", &B::Breaks);
  }
};

struct BotClass {
  std::string ID, Name;
  static constexpr auto Fields(auto& f) { return f("id", &BotClass::ID), f("name", &BotClass::Name); }
};
using BotTrade = BotClass;

struct BotRow {
  std::string Name, Class;
  int64_t Level = 0, Map = 0;
  std::string MapName;
  int64_t X = 0, Y = 0;
  std::string Doing;
  bool Gladiator = false;
  static constexpr auto Fields(auto& f) {
    using R = BotRow;
    using fields::kOmitZero;
    return f("name", &R::Name), f("class", &R::Class), f("level", &R::Level), f("map", &R::Map),
           f("map_name", &R::MapName, kOmitZero), f("x", &R::X), f("y", &R::Y),
           f("doing", &R::Doing, kOmitZero), f("gladiator", &R::Gladiator, kOmitZero);
  }
};

// The bots of a game as a reply describes them.
struct Bots {
  bool Draft = false;
  BotPlan Plan, Defaults;
  int64_t MaxCount = 0, MaxLevel = 0;
  std::vector<BotClass> Classes;
  std::vector<BotTrade> Trades;
  bool Arena = false;
  int64_t Kept = 0;
  std::vector<BotRow> Playing;
  int64_t Speed = 0;
  static constexpr auto Fields(auto& f) {
    using B = Bots;
    using fields::kOmitEmpty, fields::kOmitZero;
    return f("draft", &B::Draft), f("plan", &B::Plan), f("defaults", &B::Defaults),
           f("max_count", &B::MaxCount), f("max_level", &B::MaxLevel), f("classes", &B::Classes),
           f("trades", &B::Trades, kOmitEmpty), f("arena", &B::Arena, kOmitZero), f("kept", &B::Kept),
           f("playing", &B::Playing, kOmitEmpty), f("speed", &B::Speed);
  }
};

// Whether the plan may be applied to the game the bots describe: the first rule it breaks.
Result<void> Check(const BotPlan& plan, const Bots& game);

}  // namespace tarvik::studio
