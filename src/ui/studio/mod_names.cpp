#include "ui/studio/mod_names.h"

#include <array>
#include <utility>

namespace tarvik::studiomode {

std::string ModDisplayName(std::string_view mod) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kNames{{
      {"ferrow", "Ferrow"},
      {"hollin-legacy", "Hollin"},
      {"mirrak", "Mirrak"},
      {"doltane", "Doltane"},
      {"quessel-public", "Quessel"},
  }};
  for (const auto& [id, name] : kNames)
    if (id == mod) return std::string(name);
  return std::string(mod);
}

}  // namespace tarvik::studiomode
