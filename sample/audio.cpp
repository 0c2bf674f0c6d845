/*
 * Turns short recipes of tones and noise into Ogg Vorbis files and puts them into an output. Three
 * tables hold the recipes, keyed by number or by name, and the key becomes the file's name.
 * PutAudio walks the tables, renders and encodes each recipe, and stops at the first failure.
 * Recipes that need a later voice are built first and have its Start set afterwards, so copies of
 * them must come after that step.
 */
#include "sample/audio.h"

#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

#include "sample/data.h"
#include "sample/sound.h"

namespace tarvik::sample {
namespace {

using Recipe = std::vector<Voice>;

// Start and Noise are not named here, so they keep Voice's own defaults; a caller that needs a
// later start sets it on the stored recipe.
Voice Tone(double from, double to, double length, double volume = 0.5) {
  return {.From = from, .To = to, .Length = length, .Volume = volume};
}
// From and To get the same pitch, so a hiss does not glide. Start is the last parameter, which
// means a delayed hiss has to spell out its volume too.
Voice Hiss(double pitch, double length, double volume = 0.4, double start = 0) {
  return {.From = pitch, .To = pitch, .Start = start, .Length = length, .Volume = volume, .Noise = true};
}

// Sound number to recipe; numbers that share a recipe share its bytes.
std::map<int64_t, Recipe> Sounds() {
  std::map<int64_t, Recipe> s;
  s[1] = {Hiss(9000, 0.18, 0.3)};                                    // swing
  s[2] = {Hiss(1200, 0.12, 0.6), Tone(180, 90, 0.12)};               // hit
  s[3] = {Hiss(900, 0.15, 0.5), Tone(220, 110, 0.2)};                // struck
  s[4] = {Tone(1800, 1700, 0.25, 0.4), Tone(2500, 2400, 0.2, 0.2)};  // block: a ring of metal
  s[5] = {Tone(300, 1200, 0.5, 0.4)};                                // warp
  s[6] = {Tone(300, 80, 0.8, 0.5)};                                  // death
  s[7] = {Tone(2200, 3000, 0.2, 0.25), Hiss(7000, 0.2, 0.2)};        // draw weapon
  s[8] = {Tone(140, 100, 0.35, 0.5), Hiss(600, 0.1, 0.3)};           // door
  s[9] = {Tone(523, 523, 0.15, 0.3), Tone(659, 659, 0.15, 0.3), Tone(784, 784, 0.4, 0.3)};
  // The second note ends at 0.12 + 0.15 = 0.27, after the third begins at 0.24, so the two overlap
  // slightly.
  s[9][1].Start = 0.12, s[9][2].Start = 0.24;                // level up: a rising chord
  // The first bite ends at 0.1 and the second starts at 0.18, a gap of 0.08.
  s[10] = {Hiss(400, 0.1, 0.4), Hiss(400, 0.1, 0.4, 0.18)};  // eat
  s[11] = {Tone(400, 700, 0.1, 0.3), Tone(400, 700, 0.1, 0.3)};
  s[11][1].Start = 0.2;                                              // drink
  s[12] = {Hiss(800, 0.1, 0.6), Tone(150, 120, 0.15)};               // chop
  s[13] = {Hiss(3000, 0.4, 0.3), Tone(600, 300, 0.2, 0.2)};          // fish: a splash
  s[14] = {Tone(2000, 1900, 0.15, 0.4), Hiss(2000, 0.08, 0.4)};      // mine
  s[15] = {Tone(1500, 1400, 0.4, 0.4), Tone(3100, 3000, 0.3, 0.2)};  // smith
  s[16] = {Hiss(1500, 0.3, 0.3)};                                    // carve
  // A copy, so it must follow the lines that set the starts of s[9]; taken earlier, its notes
  // would not be staggered.
  s[17] = s[9];                                                      // guild join
  s[18] = s[9];                                                      // guild founded
  s[19] = {Tone(200, 200, 0.6, 0.5), Hiss(100, 0.6, 0.3)};           // guild war: a drum
  s[20] = {Hiss(500, 0.8, 0.2), Tone(120, 110, 0.8, 0.2)};           // boat
  // A named number that equals one used above would replace that recipe silently, as operator[]
  // finds the existing entry.
  s[sounds::kStep1] = {Hiss(700, 0.07, 0.35)};
  s[sounds::kStep2] = {Hiss(550, 0.08, 0.35)};
  s[sounds::kBirds] = {Tone(2800, 3400, 0.12, 0.2), Tone(3000, 3600, 0.1, 0.2)};
  s[sounds::kBirds][1].Start = 0.2;
  s[sounds::kWaves] = {Hiss(1500, 2.0, 0.25)};
  s[sounds::kWind] = {Hiss(200, 2.0, 0.2)};
  s[sounds::kSlimeHit] = {Tone(300, 150, 0.2, 0.4), Tone(200, 400, 0.15, 0.2)};
  s[sounds::kWolfHowl] = {Tone(400, 700, 1.0, 0.35)};
  s[sounds::kWolfBite] = {Hiss(2000, 0.1, 0.5), Tone(250, 150, 0.1)};
  s[sounds::kCrabClick] = {Hiss(5000, 0.04, 0.5), Hiss(5000, 0.04, 0.5, 0.1)};
  s[sounds::kGrowl] = {Hiss(90, 0.6, 0.4), Tone(90, 70, 0.6, 0.3)};
  s[sounds::kSpark] = {Tone(900, 2400, 0.3, 0.3), Hiss(8000, 0.2, 0.1)};
  s[sounds::kHeal] = {Tone(660, 990, 0.6, 0.3), Tone(880, 1320, 0.6, 0.2)};
  s[sounds::kFireball] = {Hiss(400, 0.7, 0.5), Tone(200, 60, 0.7, 0.3)};
  s[sounds::kSummon] = {Tone(110, 55, 1.0, 0.5), Hiss(150, 1.0, 0.3)};
  s[sounds::kPotion] = s[11];
  s[sounds::kCoins] = {Tone(3000, 3000, 0.1, 0.2), Tone(3500, 3500, 0.1, 0.2)};
  s[sounds::kCoins][1].Start = 0.07;
  return s;
}

// Named loops of the rain and the fire.
std::map<std::string, Recipe> Loops() {
  // The two names ending in "end" repeat their loop's hiss at half the length, 1.0 against 2.0.
  return {{"lluviain", {Hiss(2500, 2.0, 0.2)}},
          {"lluviaout", {Hiss(4000, 2.0, 0.25)}},
          {"lluviainend", {Hiss(2500, 1.0, 0.2)}},
          {"lluviaoutend", {Hiss(4000, 1.0, 0.25)}},
          {"fuego", {Hiss(300, 2.0, 0.25), Hiss(6000, 2.0, 0.05)}}};
}

// Three little tunes: the town's cheerful, the forest's in a minor key, the coast's slow.
std::map<int64_t, Recipe> Music() {
  // Each tune is a list of sixteen entries, and its key becomes N in music/N.ogg.
  return {{1, Tune({72, 76, 79, 76, 74, 77, 81, 77, 72, 76, 79, 84, 83, 79, 74, 0}, 0.3, true)},
          {2, Tune({69, 72, 76, 72, 67, 71, 74, 71, 65, 69, 72, 69, 64, 68, 71, 0}, 0.4, false)},
          {3, Tune({67, 0, 71, 74, 72, 0, 69, 0, 67, 0, 64, 67, 66, 0, 62, 0}, 0.5, false)}};
}

}  // namespace

Result<void> PutAudio(Output& out) {
  // A failed encoding returns from this lambda only; TRY_VOID in the loops below passes the error
  // on out of PutAudio.
  auto put = [&](const std::string& path, const Recipe& recipe) -> Result<void> {
    TRY(std::string bytes, EncodeVorbis(Render(recipe)));
    out.Put(path, std::move(bytes));
    return {};
  };
  for (const auto& [n, recipe] : Sounds()) TRY_VOID(put(fmt::format("sounds/{}.ogg", n), recipe));
  // Loops share the sounds folder with the numbered files; their names are words, so the paths
  // cannot clash.
  for (const auto& [name, recipe] : Loops()) TRY_VOID(put(fmt::format("sounds/{}.ogg", name), recipe));
  for (const auto& [n, recipe] : Music()) TRY_VOID(put(fmt::format("music/{}.ogg", n), recipe));
  return {};
}

}  // namespace tarvik::sample
