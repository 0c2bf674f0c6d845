/*
 * Checks the faction, reputation and magic rules and returns the first broken one as an error. The
 * small helpers each judge one side, place or range, and the Check methods put the key, index or
 * values concerned into the message.
 */
#include "model/rules/faction.h"

#include "foundation/fields/fields.h"
#include "foundation/text/values.h"

namespace tarvik::rules {
namespace {

// Kills may be 0, but the uniform's two counts and the vestment and armor of both the tall and the
// short set start at 1.
bool sideOK(const Side& side) {
  const Uniform& u = side.Uniform;
  return side.Kills >= 0 && !side.Titles.empty() && u.Vestments >= 1 && u.Armors >= 1 &&
         u.Tall.Vestment >= 1 && u.Tall.Armor >= 1 && u.Short.Vestment >= 1 && u.Short.Armor >= 1;
}

bool isPlace(const world::Position& p) {
  return p.Map >= 1 && p.X >= 1 && p.X <= 4096 && p.Y >= 1 && p.Y <= 4096;
}

bool rangeOK(const world::Range& r) { return r.Min >= 0 && r.Max >= r.Min; }

}  // namespace

Result<void> Faction::Check() const {
  // banned_forever must lie strictly above the limit: with max_enlistments 3, a value of 3 fails
  // and 4 passes.
  if (KillsPerReward < 1 || EnlistmentLevel < 1 || MaxEnlistments < 1 || BannedForever <= MaxEnlistments ||
      EnlistmentBonus < 0 || RewardBonus < 0)
    return Fail(
        "faction: want positive kills_per_reward, enlistment_level and max_enlistments, banned_forever above "
        "max_enlistments, bonuses not negative");
  const std::pair<std::string_view, const Side*> sides[] = {{"royal", &Royal}, {"chaos", &Chaos}};
  for (const auto& [key, side] : sides)
    if (!sideOK(*side)) return Fail("faction.{}: want kills, titles and a complete uniform", key);
  for (const Post& post : Posts)
    if (post.NPC < 1 || !isPlace(post.At))
      return Fail("faction.posts: creature {} at {} is not a post", post.NPC, text::PlusV(post.At));
  return {};
}

Result<void> Reputation::Check() const {
  std::string_view negative;
  // The walk covers max as well and keeps the first failing key, since negative is set just once.
  fields::ForEachField<Reputation>([&](std::string_view key, auto member, fields::Flags) {
    // Inside test: NaN is no reputation either.
    if (negative.empty() && !(this->*member >= 0)) negative = key;
  });
  if (!negative.empty()) return Fail("reputation.{} cannot be negative", negative);
  // A max of 0 gets through the walk above and is refused here.
  if (!(Max > 0)) return Fail("reputation.max must be positive");
  return {};
}

Result<void> Magic::Check() const {
  if (LevelPercent < 0 || NoStaffPercent < 0 || StaffBase < 0 || LutePercent < 0 || ManaPercent < 0)
    return Fail("magic: percents cannot be negative");
  if (MinAttribute < 1) return Fail("magic.min_attribute must be positive");
  if (!(Taming.Default > 0)) return Fail("magic.taming.default must be positive");
  if (!rangeOK(StolenGold.Default)) return Fail("magic.stolen_gold.default: want 0 <= min <= max");
  // The emptiness test comes first because back() here and front() below need an element.
  if (Auras.empty() || Auras.back().Below != 0) return Fail("magic.auras must end with one without below");
  // The first aura settles the kind for the whole list: an fx aura followed by a particle one
  // fails on the second, though each names exactly one.
  const bool effects = Auras.front().FX > 0;
  for (size_t i = 0; i < Auras.size(); ++i) {
    const Aura& aura = Auras[i];
    if ((aura.FX > 0) == (aura.Particle > 0))
      return Fail("magic.auras[{}] must name either an fx or a particle", i);
    if ((aura.FX > 0) != effects) return Fail("magic.auras must all be effects or all particles");
  }
  for (const auto& [id, divisor] : Taming.Classes)
    if (!(divisor > 0)) return Fail("magic.taming.by_class.{} must be positive", id);
  for (const auto& [id, range] : StolenGold.Classes)
    if (!rangeOK(range)) return Fail("magic.stolen_gold.by_class.{}: want 0 <= min <= max", id);
  return {};
}

}  // namespace tarvik::rules
