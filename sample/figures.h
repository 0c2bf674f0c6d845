// Everything that walks or is worn: the bodies of every race and gender (bare and clothed), their
// heads, helmets, weapons and shields as seen from the four headings, the creatures, the ghost
// and the ship, the spell effects and flying projectiles, and the item icons.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sample/atlas.h"
#include "sample/terrain.h"

namespace tarvik::sample {

// Numbers in the animation table's lists (bodies, heads, ...), not graphic numbers.
struct Figures {
  // Per race (human, dwarf, elf) and gender (man, woman): the bare body and the first and
  // last head.
  struct Kind {
    int64_t Naked = 0;
    int64_t FirstHead = 0, LastHead = 0;
  };
  std::vector<std::vector<Kind>> Races;
  std::vector<int64_t> Clothes;  // tunic, robe, mail (tall), then the same short
  int64_t Ghost = 0, GhostHead = 0, Ship = 0;
  std::map<std::string, int64_t> Creatures;  // creature bodies by name
  std::vector<int64_t> Helmets, Weapons, Shields;
  std::map<std::string, int64_t> Effects;  // fx numbers by name
  std::map<std::string, int64_t> Travel;   // projectile graphics by name
  std::map<std::string, int64_t> Icons;    // item icon graphics by name
};

Figures DrawFigures(Atlas& atlas, const Terrain& terrain);

}  // namespace tarvik::sample
