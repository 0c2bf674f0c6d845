// The engine's own extension payloads (names beginning "vexal.") and the typed replay commands:
// their builders and parsers. Parsers say "invalid" by returning nothing; the caller then keeps
// what it had.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/protocol/actions.h"
#include "wire/protocol/resources.h"

namespace tarvik::protocol {

inline constexpr std::string_view kPlaybackExt = "vexal.playback";
inline constexpr std::string_view kCraftNeedsExt = "vexal.craft.needs";
inline constexpr std::string_view kWatchBankExt = "vexal.watch.bank";

// True for the extension names that belong to the engine.
bool ReservedExt(std::string_view name);

// The state of a replay as a spectator sees it.
struct Playback {
  std::chrono::nanoseconds At{};     // the position in the recording
  std::chrono::nanoseconds Total{};  // its length
  int64_t Speed = 1;
  bool Paused = false;
};

// The "vexal.playback" extension for the state, positions truncated to whole milliseconds.
Ext PlaybackExt(const Playback& playback);
std::optional<Playback> ParsePlayback(std::string_view payload);

// The command that toggles pausing: "reproducir seguir" when paused, else "reproducir pausa".
Command PlaybackPause(bool paused);
Command PlaybackSpeed(int64_t factor);
Command PlaybackGo(std::chrono::nanoseconds position);

// What one replay command asks for.
struct PlaybackLine {
  int Pause = 0;      // +1 pause, -1 continue, 0 no change
  int64_t Speed = 0;  // 0: no change
  std::optional<std::chrono::nanoseconds> GoTo;
};
// Nothing when the text is not a replay command.
std::optional<PlaybackLine> ParsePlaybackLine(std::string_view text);

// One ingredient of a crafting recipe.
struct CraftNeed {
  std::string Name;
  int64_t Amount = 0;  // never negative
  int64_t Icon = 0;    // a picture number
};
// The needs by item number; nothing when any part of the payload is wrong.
std::optional<std::map<int32_t, std::vector<CraftNeed>>> ParseCraftNeeds(std::string_view payload);

// The watched character's bank gold: 0 to 2147483647, no white space.
std::optional<int32_t> ParseWatchedBank(std::string_view payload);

}  // namespace tarvik::protocol
