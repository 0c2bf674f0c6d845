/*
 * Validates the bot and creature settings and turns the bot classes, keyed by id, into a list by
 * class number. The Check methods need no schema; resolve does, and it fills byClass_ through Of
 * so that Class can answer by index. Until resolve has run that list is empty and Class falls back
 * to Default.
 */
#include "model/rules/bots.h"

#include <algorithm>

#include "foundation/text/quote.h"

namespace tarvik::rules {

Result<void> BotClass::Check(std::string_view prefix) const {
  if (!Style.empty() && Style != "caster" && Style != "hybrid" && Style != "fighter")
    return Fail("{}.style = {}: want fighter, hybrid or caster", prefix, text::Q(Style));
  if (!Trade.empty() &&
      std::find(std::begin(kBotTrades), std::end(kBotTrades), Trade) == std::end(kBotTrades))
    return Fail("{}.trade = {}: want one of {}", prefix, text::Q(Trade),
                text::List(std::span<const std::string_view>(kBotTrades)));
  if (Weight < 0) return Fail("{}.weight = {}: want zero or more", prefix, Weight);
  return {};
}

Result<void> Bots::Check() const {
  const BotQuests& q = Quests;
  // Once take is set, claim becomes mandatory and say stays optional, but the placeholders must be
  // there.
  if (!q.Take.empty() &&
      (!q.Take.contains("%d") || q.Claim.empty() || (!q.Say.empty() && !q.Say.contains("%s"))))
    return Fail("bots.quests: want take with a %d, a claim, and say with a %s if any");
  if (q.Take.empty() && (q.Wanted || !q.Taken.empty()))
    return Fail("bots.quests: wanted and taken need take");
  for (size_t i = 0; i < Routes.size(); ++i) {
    const BotRoute& r = Routes[i];
    // A MaxLevel of 0 means no upper bound, so 5 to 0 passes while 5 to 3 is refused.
    if (r.MinLevel < 0 || (r.MaxLevel != 0 && r.MaxLevel < r.MinLevel) || r.MaxBots < 0 || r.Points.empty())
      return Fail("bots.routes[{}] {}: want levels in order, max_bots of zero or more and some points", i,
                  text::Q(r.Name));
  }
  // Checks the entry as Of completes it, so a bad default style is reported under the first class
  // that inherits it, before bots.default is reached.
  if (Classes) {
    // The map walks its ids in increasing byte order.
    for (const auto& [id, entry] : *Classes) TRY_VOID(Of(id).Check("bots.classes." + id));
  }
  return Default.Check("bots.default");
}

// Only an empty style is inherited by a listed class, from Default and then "fighter"; its weight,
// trade and NoSpells stand as written. An unlisted class gets weight 0 and may keep an empty
// style, which Class later reads as "fighter".
BotClass Bots::Of(std::string_view classID) const {
  if (Classes) {
    if (const auto found = Classes->find(std::string(classID)); found != Classes->end()) {
      BotClass entry = found->second;
      if (entry.Style.empty()) entry.Style = Default.Style;
      if (entry.Style.empty()) entry.Style = "fighter";
      return entry;
    }
  }
  return BotClass{.Weight = 0, .Style = Default.Style, .Trade = {}, .NoSpells = Default.NoSpells};
}

BotClass Bots::Class(int64_t n) const {
  // The sign is tested before the cast, which would turn -1 into a huge index.
  BotClass entry =
      n >= 0 && static_cast<uint64_t>(n) < byClass_.size() ? byClass_[static_cast<size_t>(n)] : Default;
  if (entry.Style.empty()) entry.Style = "fighter";
  return entry;
}

Result<void> Bots::resolve(const schema::Schema& schema) {
  byClass_.assign(schema.Classes.size(), BotClass{});
  if (Classes) {
    for (const auto& [id, entry] : *Classes)
      if (!schema::Index(schema.Classes, id)) return Fail(MissingClass("bots.classes", id));
  }
  for (size_t n = 0; n < schema.Classes.size(); ++n) {
    byClass_[n] = Of(schema.Classes[n].ID);
    // Without a classes table every class plays; with one, only those it lists.
    if (!Classes) byClass_[n].Weight = 1;
  }
  return {};
}

Result<void> AI::Check() const {
  if (!Pick.empty() && Pick != "scan" && Pick != "first" && Pick != "nearest")
    return Fail("ai.pick = {}: want {}, {} or {}", text::Q(Pick), text::Q("scan"), text::Q("first"),
                text::Q("nearest"));
  // Zero is allowed and means unset: Sight() reads it as 10.
  if (SightX < 0 || SightX > 50 || SightY < 0 || SightY > 50)
    return Fail("ai: sight {}\u00d7{} out of 0..50", SightX, SightY);
  if (LevelGap < 0 || LevelReach < 0 || WanderOdds < 0 || IdleOdds < 0 || Leash < 0 || MinStepMs < 0)
    return Fail(
        "ai: level_gap, level_reach, wander_odds, idle_odds, leash and min_step_ms cannot be negative");
  return {};
}

}  // namespace tarvik::rules
