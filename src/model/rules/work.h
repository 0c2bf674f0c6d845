// Work and crafting (rules/work.toml): gathering (rod, net, wood, ore, roots), what work yields,
// the ingots of smelting, and the five crafting trades with their experts, stations, stamina,
// batches, list layout and experience by material.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "model/rules/by_class.h"
#include "model/schema/schema.h"
#include "model/world/place.h"

namespace tarvik::rules {

// The gathering names, in order; the first four are required.
inline constexpr std::string_view kGatherings[] = {"rod", "net", "wood", "ore", "roots"};

class Gathering {
 public:
  std::vector<int64_t> Odds;  // per ten skill points
  std::string Expert;         // class id
  int64_t ExpertStamina = 0;
  int64_t OtherStamina = 0;
  int64_t Most = 0;
  world::Range Amount;     // when set, what anyone collects at once
  int64_t LeastSkill = 0;  // when set, below it an attempt only tires
  int64_t OthersMost = 0;  // when set, the most other classes collect (else one)
  bool AlwaysPractice = false;
  int64_t Exp = 0;
  bool ExpExpertsOnly = false;

  // Bound: whether class n is the expert class.
  bool IsExpert(int64_t n) const { return expert_ >= 0 && n == expert_; }

  static constexpr auto Fields(auto& f) {
    using G = Gathering;
    return f("odds", &G::Odds), f("expert", &G::Expert), f("expert_stamina", &G::ExpertStamina),
           f("other_stamina", &G::OtherStamina), f("most", &G::Most), f("amount", &G::Amount),
           f("least_skill", &G::LeastSkill), f("others_most", &G::OthersMost),
           f("always_practice", &G::AlwaysPractice), f("exp", &G::Exp),
           f("exp_experts_only", &G::ExpExpertsOnly);
  }

 private:
  friend struct Binding;
  int64_t expert_ = -1;
};

struct WorkItems {
  int64_t Fish = 0;
  int64_t Wood = 0;
  std::vector<int64_t> NetCatch;
  int64_t ElvenWood = 0;
  int64_t Roots = 0;
  static constexpr auto Fields(auto& f) {
    return f("fish", &WorkItems::Fish), f("wood", &WorkItems::Wood), f("net_catch", &WorkItems::NetCatch),
           f("elven_wood", &WorkItems::ElvenWood), f("roots", &WorkItems::Roots);
  }
};

struct Ingot {
  int64_t Item = 0;
  int64_t Ore = 0;
  static constexpr auto Fields(auto& f) { return f("item", &Ingot::Item), f("ore", &Ingot::Ore); }
};

struct LevelAmount {
  int64_t Below = 0;  // 0 on the last step
  int64_t Amount = 0;
  static constexpr auto Fields(auto& f) {
    return f("below", &LevelAmount::Below), f("amount", &LevelAmount::Amount);
  }
};

struct CraftTab {
  std::string Name;
  std::string List;  // "weapons", "armor" or a list of the trade's own
  std::vector<std::string> Slots;
  std::string Row;  // when set, in place of the trade's row
  static constexpr auto Fields(auto& f) {
    return f("name", &CraftTab::Name), f("list", &CraftTab::List), f("slots", &CraftTab::Slots),
           f("row", &CraftTab::Row);
  }
};

struct MaterialExp {
  int64_t Item = 0;
  int64_t Exp = 0;
  static constexpr auto Fields(auto& f) { return f("item", &MaterialExp::Item), f("exp", &MaterialExp::Exp); }
};

class Craft {
 public:
  int64_t Others = 0;  // the divisor of non-experts; 0: the game does not play the trade
  std::vector<std::string> Experts;
  std::string Station;  // an item kind; empty: the tool opens the list anywhere
  int64_t ExpertStamina = 0;
  int64_t OtherStamina = 0;
  std::vector<LevelAmount> Batch;
  int64_t Total = 0;
  bool FitMaterials = false;
  std::string Title;
  std::string Row;
  std::vector<CraftTab> Tabs;
  int64_t Sound = 0;
  bool SaysKind = false;
  std::map<std::string, int64_t> OthersOf;  // by list name
  int64_t ExpertBatchSkill = 0;
  std::vector<MaterialExp> Exp;
  bool ListAll = false;
  bool NoSkill = false;

  Result<void> Check() const;
  bool Plays() const { return Others > 0; }
  int64_t BatchAt(int64_t level) const;
  bool Asks() const { return Total > 0 || !Batch.empty() || ExpertBatchSkill > 0; }

  // Bound to the schema, by class number:
  bool IsExpert(int64_t n) const {
    return n >= 0 && static_cast<uint64_t>(n) < experts_.size() && experts_[static_cast<size_t>(n)];
  }
  int64_t DivisorOf(int64_t n) const { return IsExpert(n) ? 1 : Others; }
  int64_t Stamina(int64_t n) const { return IsExpert(n) ? ExpertStamina : OtherStamina; }

  static constexpr auto Fields(auto& f) {
    using C = Craft;
    return f("others", &C::Others), f("experts", &C::Experts), f("station", &C::Station),
           f("expert_stamina", &C::ExpertStamina), f("other_stamina", &C::OtherStamina),
           f("batch", &C::Batch), f("total", &C::Total), f("fit_materials", &C::FitMaterials),
           f("title", &C::Title), f("row", &C::Row), f("tabs", &C::Tabs), f("sound", &C::Sound),
           f("says_kind", &C::SaysKind), f("others_of", &C::OthersOf),
           f("expert_batch_skill", &C::ExpertBatchSkill), f("exp", &C::Exp), f("list_all", &C::ListAll),
           f("no_skill", &C::NoSkill);
  }

 private:
  friend struct Binding;
  std::vector<bool> experts_;
};

class Work {
 public:
  int64_t Luck = 0;
  bool PracticeOnSuccess = false;
  std::map<std::string, Gathering> Gatherings;
  WorkItems Items;
  std::map<std::string, Ingot> Ingots;  // by metal
  int64_t DefaultOre = 0;
  Craft Smelting, Smithing, Carpentry, Alchemy, Tailoring;

  Result<void> Check() const;
  // Bound to the schema:
  schema::Roles Roles() const { return roles_; }

  static constexpr auto Fields(auto& f) {
    using W = Work;
    return f("luck", &W::Luck), f("practice_on_success", &W::PracticeOnSuccess),
           f("gathering", &W::Gatherings), f("items", &W::Items), f("ingots", &W::Ingots),
           f("default_ore", &W::DefaultOre), f("smelting", &W::Smelting), f("smithing", &W::Smithing),
           f("carpentry", &W::Carpentry), f("alchemy", &W::Alchemy), f("tailoring", &W::Tailoring);
  }

 private:
  friend struct Binding;
  schema::Roles roles_;
};

}  // namespace tarvik::rules
