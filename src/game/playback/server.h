// The playback server: a game server inside the process that plays one recorded character's
// view of a recording to the ordinary client over an in-memory connection. It speaks the normal
// wire protocol, paces the recorded messages by a clock that can be paused, sped up and moved,
// and takes the spectator's "reproducir" and "espectar" commands as plain Command messages.
//
// Serve runs two tasks: its own, which owns the session and alone writes to the connection
// (waking every 50 ms), and a reader, which alone reads the connection and hands the client's
// messages over one at a time.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "game/recording/recording.h"
#include "platform/net/stream.h"

namespace tarvik::playback {

inline constexpr int64_t kMaxSpeed = 64;
inline constexpr auto kTickEvery = std::chrono::milliseconds(50);
inline constexpr auto kWriteLimit = std::chrono::seconds(30);
inline constexpr size_t kOutBuffer = 64 * 1024;
// What each direction of a playback's pipe holds.
inline constexpr size_t kPipeCapacity = size_t{8} << 20;

// Plays the recording to the client at the other end of `conn`, following first the character
// named `follow` (or the first of the cast) from `at` on. Ends with nothing when the client goes
// away, or with the error of a write that failed; the connection is closed on return. `clock`
// (null: the system's) measures the time that passes between ticks.
Result<void> Serve(std::unique_ptr<net::Stream> conn, const std::shared_ptr<const recording::Recording>& rec,
                   const std::string& follow, recording::Span at, const clock::Monotonic* clock = nullptr);

}  // namespace tarvik::playback
