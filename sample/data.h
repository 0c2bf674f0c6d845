// What the sample world is made of besides its pictures: the character schema, the rules, the
// server data (items, creatures, spells, a quest, crafting lists), the Spanish texts, the
// server script, the particle systems. Each maker returns file texts that the generator checks
// through the same readers the program uses before it writes a byte.
#pragma once

#include <map>
#include <string>

#include "foundation/error/error.h"
#include "model/texts/texts.h"
#include "sample/figures.h"
#include "sample/output.h"
#include "sample/terrain.h"

namespace tarvik::sample {

// Sound numbers the data names: 1-20 the world's, 23-24 footsteps, the rest below.
namespace sounds {
inline constexpr int64_t kStep1 = 23, kStep2 = 24, kBirds = 25, kWaves = 26, kWind = 27;
inline constexpr int64_t kSlimeHit = 30, kWolfHowl = 31, kWolfBite = 32, kCrabClick = 33, kGrowl = 34;
inline constexpr int64_t kSpark = 40, kHeal = 41, kFireball = 42, kSummon = 43, kPotion = 44, kCoins = 45;
inline constexpr int64_t kLast = 45;
}  // namespace sounds

// Writes schema/character.toml, rules/*.toml, server/data.json, text/es.toml and
// shared/particles.json into the output, after checking each through its reader.
// The number of skills of the schema.
size_t SkillCount();

// The texts of text/es.toml.
texts::Texts SpanishTexts();

Result<void> PutData(Output& out, const Terrain& terrain, const Figures& figures);

}  // namespace tarvik::sample
