/*
 * Validates the work rules and picks a craft's batch size by level. Work::Check takes gatherings,
 * ingots and items first, then the trades, handing four of them to Craft::Check and wrapping its
 * error with the trade's key. The first failure ends the check. BatchAt relies on the step order
 * that Craft::Check enforces.
 */
#include "model/rules/work.h"

#include <algorithm>

#include "foundation/text/quote.h"

namespace tarvik::rules {
namespace {

bool knownGathering(std::string_view name) {
  return std::find(std::begin(kGatherings), std::end(kGatherings), name) != std::end(kGatherings);
}

// The test for empty odds is needed because all_of is true for an empty list. A default Gathering
// fails here, having no odds and a most of 0.
bool gatheringOK(const Gathering& g) {
  return !g.Odds.empty() &&
         std::all_of(g.Odds.begin(), g.Odds.end(), [](int64_t odds) { return odds >= 1; }) &&
         g.ExpertStamina >= 0 && g.OtherStamina >= 0 && g.Most >= 1;
}

Unexpected badGathering(std::string_view name) {
  return Fail("work.gathering.{}: want odds of at least 1, stamina not negative and most of at least 1",
              name);
}

// Slots are compared exactly, so the case of the letters matters.
constexpr std::string_view kSlots[] = {"body", "helmet", "shield", "none"};

}  // namespace

// Takes the first step whose limit lies above the level. With steps {below 10, amount 2} and
// {below 0, amount 5}, level 9 gives 2 and level 10 gives 5. Without steps the batch is 1.
int64_t Craft::BatchAt(int64_t level) const {
  for (const LevelAmount& step : Batch)
    if (step.Below == 0 || step.Below > level) return std::max<int64_t>(step.Amount, 1);
  return 1;
}

Result<void> Craft::Check() const {
  if (Others < 0 || ExpertStamina < 0 || OtherStamina < 0 || Total < 0 || Sound < 0 || ExpertBatchSkill < 0)
    return Fail("others, stamina, total, sound and expert_batch_skill cannot be negative");
  // Others of 0 marks a trade the game does not play, so experts, a title, a row or tabs beside it
  // contradict that and are refused.
  if (Others == 0 && (!Experts.empty() || !Title.empty() || !Row.empty() || !Tabs.empty()))
    return Fail("a trade the base plays wants others of at least 1");
  for (size_t i = 0; i < Batch.size(); ++i) {
    const LevelAmount& step = Batch[i];
    const bool last = i + 1 == Batch.size();
    // Limits of 10, 20, 0 pass; 10, 10, 0 fails at step 2. The closing 0 is left out of the rising
    // test, since it would always be lower than the limit before it.
    if (step.Amount < 1 || (!last && step.Below == 0) || (last && step.Below != 0) ||
        (i > 0 && step.Below != 0 && Batch[i - 1].Below >= step.Below))
      return Fail("batch step {}: want an amount of at least 1, rising levels and a last step without below",
                  i + 1);
  }
  for (const auto& [list, divisor] : OthersOf)
    if (divisor < 1) return Fail("others_of {}: want at least 1", list);
  for (const MaterialExp& exp : Exp)
    if (exp.Item < 1 || exp.Exp < 0)
      return Fail("exp of item {}: want an item and no negative experience", exp.Item);
  for (const CraftTab& tab : Tabs) {
    if (tab.Name.empty() || tab.List.empty()) return Fail("a tab wants a name and a list");
    for (const std::string& slot : tab.Slots)
      if (std::find(std::begin(kSlots), std::end(kSlots), slot) == std::end(kSlots))
        return Fail("tab {}: unknown slot {}", tab.Name, text::Q(slot));
  }
  return {};
}

Result<void> Work::Check() const {
  if (Luck < 1 || DefaultOre < 1) return Fail("work.luck and work.default_ore must be positive");
  // Depends on the order of kGatherings: the required names must stay its first four entries.
  for (const std::string_view name : std::span(kGatherings).first(4)) {
    const auto found = Gatherings.find(std::string(name));
    if (found == Gatherings.end()) return Fail("work.gathering.{} is missing", name);
    if (!gatheringOK(found->second)) return badGathering(name);
  }
  // The second pass also covers the optional roots, refuses unknown names and tests the two
  // numbers that gatheringOK leaves out.
  for (const auto& [name, g] : Gatherings) {
    if (!knownGathering(name))
      return Fail("work.gathering.{}: want one of {}", name,
                  text::List(std::span<const std::string_view>(kGatherings)));
    if (!gatheringOK(g) || g.OthersMost < 0 || g.Exp < 0) return badGathering(name);
  }
  if (Gatherings.contains("roots") && Items.Roots < 1)
    return Fail("work.items.roots: the roots gathering wants the item it yields");
  for (const std::string_view metal : {"iron", "silver", "gold"}) {
    const auto found = Ingots.find(std::string(metal));
    if (found == Ingots.end() || found->second.Item < 1 || found->second.Ore < 1)
      return Fail("work.ingots.{}: want an item and the ore it takes", metal);
  }
  if (Items.Fish < 1 || Items.Wood < 1 || Items.NetCatch.empty())
    return Fail("work.items: want fish, wood and what a net catches");
  // These three trades must be played; alchemy and tailoring may keep others at 0, provided
  // Craft::Check finds nothing that contradicts it.
  const std::pair<std::string_view, const Craft*> required[] = {
      {"smelting", &Smelting}, {"smithing", &Smithing}, {"carpentry", &Carpentry}};
  for (const auto& [key, craft] : required)
    if (craft->Others < 1) return Fail("work.{}.others must be at least 1", key);
  // Smelting's only test is its divisor.
  const std::pair<std::string_view, const Craft*> checked[] = {
      {"smithing", &Smithing}, {"carpentry", &Carpentry}, {"alchemy", &Alchemy}, {"tailoring", &Tailoring}};
  for (const auto& [key, craft] : checked)
    if (auto result = craft->Check(); !result) return Fail(Wrapf(result.error(), "work.{}", key));
  return {};
}

}  // namespace tarvik::rules
