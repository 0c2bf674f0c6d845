// Which skill of a game plays each mechanic of the engine (casting, stealing, mining, ...). The
// engine's mechanics are fixed; every game names and orders its skills itself, and the `roles`
// table of its character schema pairs the two.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"

namespace tarvik::schema {

struct Entry;

// For each mechanic, the place of its skill in the schema's skill list, or -1 when no skill
// plays it.
struct Roles {
  int64_t Magic = -1, Stealing = -1, Tactics = -1, ArmedCombat = -1, Meditation = -1, Backstab = -1,
          Hiding = -1, Survival = -1, Woodcutting = -1, Trading = -1, ShieldDefense = -1, Fishing = -1,
          Mining = -1, Carpentry = -1, Smithing = -1, Leadership = -1, Taming = -1, Archery = -1,
          Wrestling = -1, Sailing = -1, MagicResistance = -1, Alchemy = -1, Tailoring = -1, Botany = -1;

  // The skill of a mechanic named exactly as the engine names it (the value may be -1), or
  // nothing when the engine has no such mechanic.
  std::optional<int64_t> Of(std::string_view mechanic) const;

  friend bool operator==(const Roles&, const Roles&) = default;
};

struct Mechanic {
  std::string_view Name;
  int64_t Roles::* Field;
};

// The engine's mechanics, in order; adding one is adding a row (and a field).
extern const std::array<Mechanic, 24> kMechanics;

// The roles from a `roles` table (mechanic name to skill id) over the schema's skills.
Result<Roles> RolesOf(const std::map<std::string, std::string>& table, const std::vector<Entry>& skills);

}  // namespace tarvik::schema
