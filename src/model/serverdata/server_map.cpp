/*
 * Decides who may enter a map, whether a span of hours is open and which info applies to a tile.
 * InfoAt builds on AreaAt, whose places start at 1 so that 0 can mean no area.
 */
#include "model/serverdata/server_map.h"

#include <algorithm>

namespace tarvik::serverdata {

bool MapInfo::Admits(int64_t level, bool newbie, std::string_view faction, int64_t party) const {
  if (NewbiesOnly && !newbie) return false;
  if (level < MinLevel) return false;
  if (MaxLevel > 0 && level > MaxLevel) return false;
  if (!Faction.empty() && Faction != faction) return false;
  // Party size 0 counts as 1, so a map with Party 2 refuses it.
  return std::max<int64_t>(party, 1) >= Party;
}

bool Hours::Open(int64_t hour) const {
  // With 22 to 6, hour 0 becomes 24 and is open; with 0 to 6 it is closed.
  if (hour == 0) hour = 24;
  if (From <= To) return From <= hour && hour <= To;
  return hour >= From || hour <= To;
}

int64_t ServerMap::AreaAt(int64_t x, int64_t y) const {
  for (size_t i = 0; i < Areas.size(); ++i) {
    if (Areas[i].Holds(x, y)) return int64_t(i) + 1;
  }
  return 0;
}

const MapInfo& ServerMap::InfoAt(int64_t x, int64_t y) const {
  const int64_t area = AreaAt(x, y);
  // The reference points into this map, so it must not outlive the map or a change to Areas.
  return area == 0 ? Info : Areas[size_t(area - 1)].Info;
}

}  // namespace tarvik::serverdata
