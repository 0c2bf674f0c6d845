// Games made of content packs: the rules, scripts and data of one rules base (the kit), the
// graphics, animations and terrain of the chosen packs, and a first map of one of their grounds.
// Each start of such a game composes it again when one of its packs has a newer version.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "creator/localgame/library.h"
#include "model/packs/refs.h"

namespace tarvik::localgame {

// The pack every game of packs has: the characters.
inline constexpr std::string_view kCharactersPack = "tarvik/personajes-clasicos";
inline constexpr std::string_view kCharactersRef = "tarvik/personajes-clasicos@1";
// The base whose rules, scripts and data a game of packs plays.
inline constexpr std::string_view kRulesBase = "ferrow";

inline constexpr int64_t kMinMapSide = 20;
inline constexpr int64_t kMaxMapSide = 400;

// Lies in the game's folder while its composition is unfinished: from before its graphics are
// composed again until its record says so.
inline constexpr std::string_view kComposingMark = "componiendo";

// The folder VEXAL_PACKS names, when it names one, then the packs' default folders.
std::vector<files::Path> DefaultPackDirs();

// A pack the create form offers.
struct PackCard {
  packs::Info Info;
  std::string Thumb;  // the thumbnail's bytes; empty when it has none or it cannot be read
  // The id and the major version: "tarvik/terreno-clasico@1".
  std::string Ref() const;
};

// Whether a file of the rules base is left out of a game of packs: what the packs or the first
// map replace, tests, documents and reports.
bool KitLeft(std::string_view path);

}  // namespace tarvik::localgame
