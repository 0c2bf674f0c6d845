// Rewriting a game's server data copied from a kit base: the graphic numbers of its items and
// spells translated into the game's numbers, and every city moved to one start. The file is
// handled as a generic JSON tree, so every key these do not touch survives with its text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::packs {

using NumberMapping = std::function<std::optional<int64_t>(int64_t)>;

struct Remapped {
  std::string Bytes;
  int64_t Missing = 0;  // numbers the mapping did not know, now 0
};

Result<Remapped> RemapData(std::string_view bytes, const NumberMapping& mapping);
Result<std::string> SetCities(std::string_view bytes, int64_t map, int64_t x, int64_t y);

}  // namespace tarvik::packs
