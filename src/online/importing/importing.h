// The importers that turn a player's copy of an older game of the family into a base: one entry
// per game, by the key a base's manifest names. Start-up copies the table into the installer's.
//
// Each importer first checks what it is given: the audio converter unless sounds are left out,
// and a SoundFont for the music (a warning when none is found). No conversion of an older game's
// files is part of this build yet, so every importer then fails with kCannotConvert; none ever
// reports success without having written a base.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "online/install/session.h"

namespace tarvik::importing {

inline constexpr std::array<std::string_view, 5> kGames = {"ferrow", "hollin", "quessel", "mirrak",
                                                           "doltane"};

inline constexpr ErrorKind kCannotConvert{"importing: cannot convert this game yet"};

// Where the importers look for the programs and files they need.
struct Places {
  // The folders searched in turn for a SoundFont ("*.sf2") when Sources names none.
  std::vector<files::Path> SoundFonts;
};

// The program's own places: the system's SoundFont folder, then the folder the program is in.
Places DefaultPlaces();

// The table of every importer, by key.
install::Importers Registry(const Places& places = {});

// The checks every importer makes before converting: the converter program when audio is
// wanted, and the SoundFont (given, or the first by name in the first of places.SoundFonts that
// holds one; else a warning in the log). The SoundFont found, or empty.
Result<std::string> CheckSources(const install::Sources& sources, const Places& places, files::Writer& log);

}  // namespace tarvik::importing
