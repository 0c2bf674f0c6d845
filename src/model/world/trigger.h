// The trigger numbers that tiles carry. 1 to 22 name a fixed behaviour of the tile; 128 to 255
// are roof groups, the number of a building whose roof tiles belong together; 0 is none. The
// byte comes from files and the wire, so every lookup tolerates any value.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tarvik::world {

enum Trigger : uint8_t {
  kNoTrigger = 0,
  kRoof = 1,
  kIndoors = 2,
  kBadSpawn = 3,
  kSafeZone = 4,
  kNoLinger = 5,
  kArena = 6,
  kAutoRevive = 7,
  kRoofAutoRevive = 8,
  kSummons = 9,
  kWaterDetail = 10,
  kNoFishing = 11,
  kSwim = 12,
  kStairs = 13,
  kWorkersOnly = 14,
  kDeadOnly = 15,
  kRoofSwim = 16,
  kBridge = 17,
  kSwimCombined = 18,
  kJail = 19,
  kPatronsOnly = 20,
  kCastleEntry = 21,
  kRoofOnly = 22,
};

inline constexpr uint8_t kFirstRoofGroup = 128;

struct TriggerInfo {
  std::string_view Name;
  bool UnderRoof = false;  // the roofs are hidden while the player stands here
  bool Water = false;      // the tile is water whatever its graphics
};

// Indexed by trigger number; entry 0 is no trigger.
inline constexpr std::array<TriggerInfo, 23> kTriggers = {{
    {},
    {"roof", true},
    {"indoors", true},
    {"bad_spawn"},
    {"safe_zone", true},
    {"no_linger"},
    {"arena"},
    {"auto_revive"},
    {"roof_auto_revive", true},
    {"summons"},
    {"water_detail", false, true},
    {"no_fishing"},
    {"swim", false, true},
    {"stairs"},
    {"workers_only"},
    {"dead_only"},
    {"roof_swim", true, true},
    {"bridge"},
    {"swim_combined", false, true},
    {"jail"},
    {"patrons_only"},
    {"castle_entry"},
    {"roof_only", true},
}};

// The table's name, or the empty text for 0, roof groups and unknown numbers.
constexpr std::string_view TriggerName(uint8_t trigger) {
  return trigger < kTriggers.size() ? kTriggers[trigger].Name : std::string_view();
}

constexpr bool IsRoofGroup(uint8_t trigger) { return trigger >= kFirstRoofGroup; }

constexpr bool IsWaterTrigger(uint8_t trigger) {
  return trigger < kTriggers.size() && kTriggers[trigger].Water;
}

constexpr bool UnderRoof(uint8_t trigger) {
  return IsRoofGroup(trigger) || (trigger < kTriggers.size() && kTriggers[trigger].UnderRoof);
}

}  // namespace tarvik::world
