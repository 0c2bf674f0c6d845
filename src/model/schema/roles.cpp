/*
 * Turns the mechanic names of a roles table into places in the schema's skill list, and looks up a
 * mechanic's skill by name. Both jobs search one table of names and member pointers with an exact
 * match, so a name is tied to its field in a single row.
 */
#include "model/schema/roles.h"

#include "foundation/text/quote.h"
#include "model/schema/schema.h"

namespace tarvik::schema {

// The count and the rows must change together: one row too few still compiles and leaves an entry
// with an empty name and a null member pointer, which Of would follow if given an empty name.
const std::array<Mechanic, 24> kMechanics{{
    {"magic", &Roles::Magic},
    {"stealing", &Roles::Stealing},
    {"tactics", &Roles::Tactics},
    {"armed_combat", &Roles::ArmedCombat},
    {"meditation", &Roles::Meditation},
    {"backstab", &Roles::Backstab},
    {"hiding", &Roles::Hiding},
    {"survival", &Roles::Survival},
    {"woodcutting", &Roles::Woodcutting},
    {"trading", &Roles::Trading},
    {"shield_defense", &Roles::ShieldDefense},
    {"fishing", &Roles::Fishing},
    {"mining", &Roles::Mining},
    {"carpentry", &Roles::Carpentry},
    {"smithing", &Roles::Smithing},
    {"leadership", &Roles::Leadership},
    {"taming", &Roles::Taming},
    {"archery", &Roles::Archery},
    {"wrestling", &Roles::Wrestling},
    {"sailing", &Roles::Sailing},
    {"magic_resistance", &Roles::MagicResistance},
    {"alchemy", &Roles::Alchemy},
    {"tailoring", &Roles::Tailoring},
    {"botany", &Roles::Botany},
}};

namespace {
const Mechanic* find(std::string_view name) {
  for (const Mechanic& mechanic : kMechanics)
    if (mechanic.Name == name) return &mechanic;
  return nullptr;
}
}  // namespace

std::optional<int64_t> Roles::Of(std::string_view mechanic) const {
  const Mechanic* found = find(mechanic);
  if (found == nullptr) return std::nullopt;
  return this->*(found->Field);
}

Result<Roles> RolesOf(const std::map<std::string, std::string>& table, const std::vector<Entry>& skills) {
  // Mechanics the table leaves out stay at -1. With the skills sword and stealth, pairing hiding
  // with stealth sets Hiding to 1.
  Roles roles;
  for (const auto& [name, skill] : table) {
    const Mechanic* mechanic = find(name);
    if (mechanic == nullptr) return Fail("roles: the engine has no mechanic {}", text::Q(name));
    const auto place = Index(std::span<const Entry>(skills), skill);
    if (!place) return Fail("roles: {} names the skill {}, which the schema lacks", name, text::Q(skill));
    roles.*(mechanic->Field) = *place;
  }
  return roles;
}

}  // namespace tarvik::schema
