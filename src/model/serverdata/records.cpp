// The few rules this program computes from creature, spell and item records.
#include <algorithm>

#include "model/serverdata/creature.h"
#include "model/serverdata/item.h"
#include "model/serverdata/spell.h"

namespace tarvik::serverdata {

double NPCLoot::DropOdds(size_t i) const {
  // A chance above 100 is capped: 150 gives 100. The index isn't checked, so i must be below
  // Drops.size().
  const double chance = std::min(Drops[i].Chance, 100.0);
  if (!DropsFromRandom) return chance;
  // Scales by place in the list: three drops of 30 give 10, 20 and 30.
  return double(i + 1) * chance / double(Drops.size());
}

bool Spell::Debuff() const {
  bool debuff = false;
  for (const Effect& effect : Effects) {
    // Lowering health decides at once, whatever the other effects: blind together with lower
    // health is no debuff.
    if (effect.Kind == "lower" && effect.Stat == "health") return false;
    constexpr std::string_view kHarming[] = {"lower", "blind", "stupefy", "curse", "poison"};
    if (std::find(std::begin(kHarming), std::end(kHarming), effect.Kind) != std::end(kHarming)) debuff = true;
  }
  return debuff;
}

bool Crafting::IsZero() const {
  // Any value but 0 counts, a negative one too.
  const int64_t amounts[] = {SmithingSkill, Iron,      Silver,       Gold,           CarpentrySkill,
                             Wood,          ElvenWood, AlchemySkill, TailoringSkill, Recipe};
  return Materials.empty() &&
         std::all_of(std::begin(amounts), std::end(amounts), [](int64_t v) { return v == 0; });
}

}  // namespace tarvik::serverdata
