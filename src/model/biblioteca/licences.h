// The licences that library graphics, prefabs and content packs may carry, with the two rights
// that count for each; a name outside the table counts as the strictest.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tarvik::biblioteca {

struct Licence {
  std::string_view Name;
  bool Commercial = false;
  bool Derivable = false;
};

inline constexpr std::string_view kStrictestLicence = "CC BY-NC-ND 4.0";

// The nine known licences, in table order.
std::span<const Licence> Licences();
// The row of a name matched exactly (case, spaces and hyphens), or null.
const Licence* FindLicence(std::string_view name);

// The licence a work made of these sources must carry; the empty text for no sources.
std::string Strictest(std::span<const std::string> names);

}  // namespace tarvik::biblioteca
