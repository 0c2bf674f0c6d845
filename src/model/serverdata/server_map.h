// The server side of one map (server/maps/<number>.json): its name and rules of entry, exits,
// the creatures and objects placed on it, areas with rules of their own, and spawn areas; with
// the rules the program computes from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fields/fields.h"
#include "model/world/place.h"

namespace tarvik::serverdata {

struct MapInfo {
  std::string Name;
  int64_t Music = 0;
  world::Position Start;
  bool Pvp = false;
  std::string Terrain;
  std::string Zone;  // "field", "city", "dungeon", "rest"
  bool NewbiesOnly = false;
  int64_t MinLevel = 0;
  int64_t MaxLevel = 0;  // 0: no limit
  std::string Faction;   // empty admits every faction
  int64_t Party = 0;     // the smallest party admitted
  int64_t Online = 0;
  bool MagicDisabled = false;
  world::Position Leave;
  std::vector<std::string> Flags;

  // Whether a character of this level, standing, faction and party size may enter; a party
  // size of 0 or below is a character alone.
  bool Admits(int64_t level, bool newbie, std::string_view faction, int64_t party) const;

  static constexpr auto Fields(auto& f) {
    using M = MapInfo;
    using fields::kOmitZero, fields::kOmitAllZero, fields::kOmitEmpty;
    return f("name", &M::Name, kOmitZero), f("music", &M::Music, kOmitZero),
           f("start", &M::Start, kOmitAllZero), f("pvp", &M::Pvp), f("terrain", &M::Terrain, kOmitZero),
           f("zone", &M::Zone, kOmitZero), f("newbiesOnly", &M::NewbiesOnly, kOmitZero),
           f("minLevel", &M::MinLevel, kOmitZero), f("maxLevel", &M::MaxLevel, kOmitZero),
           f("faction", &M::Faction, kOmitZero), f("party", &M::Party, kOmitZero),
           f("online", &M::Online, kOmitZero), f("magicDisabled", &M::MagicDisabled, kOmitZero),
           f("leave", &M::Leave, kOmitAllZero), f("flags", &M::Flags, kOmitEmpty);
  }
};

struct Exit {
  int64_t X = 0, Y = 0;
  world::Position To;
  int64_t Radius = 0;
  static constexpr auto Fields(auto& f) {
    return f("x", &Exit::X), f("y", &Exit::Y), f("to", &Exit::To),
           f("radius", &Exit::Radius, fields::kOmitZero);
  }
};

struct NPCSpawn {
  int64_t X = 0, Y = 0;
  int64_t NPC = 0;  // creature number
  static constexpr auto Fields(auto& f) {
    return f("x", &NPCSpawn::X), f("y", &NPCSpawn::Y), f("npc", &NPCSpawn::NPC);
  }
};

struct GroundObject {
  int64_t X = 0, Y = 0;
  int64_t Item = 0;
  int64_t Amount = 0;
  static constexpr auto Fields(auto& f) {
    return f("x", &GroundObject::X), f("y", &GroundObject::Y), f("item", &GroundObject::Item),
           f("amount", &GroundObject::Amount);
  }
};

// A rectangle with info of its own; its keys x, y, w, h stand in the area's object.
struct Area {
  int64_t X = 0, Y = 0, W = 0, H = 0;
  MapInfo Info;
  world::Rect Box() const { return {X, Y, W, H}; }
  bool Holds(int64_t x, int64_t y) const { return Box().Holds(x, y); }
  static constexpr auto Fields(auto& f) {
    return f("x", &Area::X), f("y", &Area::Y), f("w", &Area::W), f("h", &Area::H), f("info", &Area::Info);
  }
};

struct Hours {
  int64_t From = 0;
  int64_t To = 0;
  // Hour 0 reads as 24; a span whose To is before its From runs over midnight.
  bool Open(int64_t hour) const;
  static constexpr auto Fields(auto& f) { return f("from", &Hours::From), f("to", &Hours::To); }
};

// A rectangle where creatures appear; its keys x, y, w, h stand in the object.
struct SpawnArea {
  int64_t X = 0, Y = 0, W = 0, H = 0;
  int64_t NPC = 0;
  int64_t Count = 0;
  int64_t Respawn = 0, Exp = 0, Gold = 0, Level = 0, Crowd = 0;
  std::optional<Hours> OpenHours;  // absent: open at every hour
  world::Rect Box() const { return {X, Y, W, H}; }
  bool Holds(int64_t x, int64_t y) const { return Box().Holds(x, y); }
  static constexpr auto Fields(auto& f) {
    using S = SpawnArea;
    using fields::kOmitZero;
    return f("x", &S::X), f("y", &S::Y), f("w", &S::W), f("h", &S::H), f("npc", &S::NPC),
           f("count", &S::Count), f("respawn", &S::Respawn, kOmitZero), f("exp", &S::Exp, kOmitZero),
           f("gold", &S::Gold, kOmitZero), f("level", &S::Level, kOmitZero), f("crowd", &S::Crowd, kOmitZero),
           f("hours", &S::OpenHours, fields::kOmitAbsent);
  }
};

struct ServerMap {
  MapInfo Info;
  std::vector<Exit> Exits;
  std::vector<NPCSpawn> NPCs;
  std::vector<GroundObject> Objects;
  std::vector<Area> Areas;  // first match wins
  std::vector<SpawnArea> Spawns;

  // The place, from 1, of the first area that holds the tile; 0 when none does.
  int64_t AreaAt(int64_t x, int64_t y) const;
  // The info of the first area that holds the tile, whole, else the map's own.
  const MapInfo& InfoAt(int64_t x, int64_t y) const;

  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty;
    return f("info", &ServerMap::Info), f("exits", &ServerMap::Exits, kOmitEmpty),
           f("npcs", &ServerMap::NPCs, kOmitEmpty), f("objects", &ServerMap::Objects, kOmitEmpty),
           f("areas", &ServerMap::Areas, kOmitEmpty), f("spawns", &ServerMap::Spawns, kOmitEmpty);
  }
};

}  // namespace tarvik::serverdata
