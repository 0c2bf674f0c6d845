/*
 * Looks up licence rights in a fixed table and folds the licences of several sources into one.
 * Strictest goes through FindLicence for each name and keeps a running flag for each right, so the
 * order of names matters only between licences with equal rights.
 */
#include "model/biblioteca/licences.h"

#include <array>

namespace tarvik::biblioteca {
namespace {

constexpr std::array<Licence, 9> kLicences{{
    {"CC0", true, true},
    {"CC BY 4.0", true, true},
    {"CC BY-SA 4.0", true, true},
    {"CC BY-NC 4.0", false, true},
    {"CC BY-NC-SA 4.0", false, true},
    {"CC BY-NC-ND 4.0", false, false},
    {"GPL-2.0-or-later", true, true},
    {"GPL-3.0-or-later", true, true},
    {"AGPL-3.0-or-later", true, true},
}};

}  // namespace

std::span<const Licence> Licences() { return kLicences; }

const Licence* FindLicence(std::string_view name) {
  for (const auto& row : kLicences)
    if (row.Name == name) return &row;
  return nullptr;
}

std::string Strictest(std::span<const std::string> names) {
  std::string result;
  bool allCommercial = true, allDerivable = true;
  for (const auto& name : names) {
    const Licence* row = FindLicence(name);
    // The constant has a row of its own in the table, so row is not null from here on.
    if (row == nullptr) row = FindLicence(kStrictestLicence);
    // A source replaces the result only when it takes away a right still held: CC0 then CC BY-NC
    // 4.0 gives the latter, and a further CC BY-NC-SA 4.0 changes nothing.
    if (result.empty() || (!row->Commercial && allCommercial) || (!row->Derivable && allDerivable))
      result = row->Name;
    allCommercial = allCommercial && row->Commercial;
    allDerivable = allDerivable && row->Derivable;
  }
  if (!allCommercial && !allDerivable) return std::string(kStrictestLicence);
  return result;
}

}  // namespace tarvik::biblioteca
