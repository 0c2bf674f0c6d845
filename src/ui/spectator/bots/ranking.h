// The ranking of training grounds by level band, over the map view one band at a time, and the
// card of the ground the camera went to: the panel's state and the records the kit draws.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/botmind/notes.h"
#include "scripting/exchange/states.h"

namespace tarvik::bots {

using Grounds = std::map<int64_t, botmind::Ground>;

struct Ranking {
  bool Open = false;
  int64_t Band = 0;        // the band shown
  int64_t Target = 0;      // the target ground's place; 0 for none
  int64_t TargetBand = 0;  // the band shown when it was chosen
};

// "11-15" for band 2.
std::string BandWords(int64_t band);
// The band the panel opens on: the followed level's when above 0, else the ranking's first.
int64_t StartBand(const botmind::Snapshot& snap, int64_t followedLevel);
// The highest band the arrows reach.
int64_t TopBand(const botmind::Snapshot& snap, int64_t followedLevel);

exchange::WatchRanking RankingState(const Ranking& rank, const botmind::Snapshot& snap,
                                    const Grounds& grounds, int64_t followedLevel);
std::optional<exchange::WatchTarget> TargetState(const Ranking& rank, const botmind::Snapshot& snap,
                                                 const Grounds& grounds);
std::vector<exchange::WatchRankRow> RankRows(const botmind::Band& band, double goodShare,
                                             const Grounds& grounds,
                                             const std::map<uint32_t, botmind::Mind>& minds,
                                             const std::vector<botmind::Occupancy>& board, int64_t target);

// The names of the bots hunting at a ground: those of the band first (-1: no band), then those
// inside the ground, then by name.
std::vector<std::string> HuntersOf(const std::map<uint32_t, botmind::Mind>& minds, int64_t band,
                                   const botmind::Ground& ground);
// The name after `watched` among the hunters, the first when it is not among them.
std::string NextHunter(const std::vector<std::string>& hunters, std::string_view watched);

// The tile to look at and whether the ground's area holds a tile.
struct Tile {
  int64_t X = 0;
  int64_t Y = 0;
};
Tile GroundCenter(const botmind::Ground& ground);
bool GroundHolds(const botmind::Ground& ground, int64_t map, int64_t x, int64_t y);
std::string GroundWhere(const botmind::Ground& ground);
std::string PreyWords(const std::vector<botmind::Stack>& prey);
// The first zoom step at which the ground's area and 4 tiles fit the view; the current step for a
// ground without an area.
int FitZoom(const exchange::Box& view, int zoom, const botmind::Ground& ground);

}  // namespace tarvik::bots
