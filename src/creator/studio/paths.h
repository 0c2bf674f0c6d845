// Which files of a base the editor may touch. A game's rules, scripts, texts, interface and
// shared data are edited as text; maps are made with their own tools, and the repository's own
// files (git's, the hosting service's, the assistant's) are not the game's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::studio {

// Nothing when the base-relative, "/"-separated path may be edited; else the reason, in Spanish.
Result<void> Editable(std::string_view path);

struct MapName {
  int64_t Number = 0;   // 1 to 65535
  bool Shared = false;  // a map grid under shared/maps/, not a server map under server/maps/
};
// "shared/maps/<n>.map" or "server/maps/<n>.json", with n written in its canonical form.
std::optional<MapName> MapFile(std::string_view path);

// The path's extension from its last "." after the last "/", lower-cased ASCII; empty without one.
std::string ExtensionOf(std::string_view path);

}  // namespace tarvik::studio
