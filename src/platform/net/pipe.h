// An in-memory connection: two joined streams, what is written to one is read from the other.
// Replays feed a recorded session through one into the ordinary client; tests use them as a
// network stand-in. Each direction buffers up to `capacity` bytes; a writer waits for room.
// A playback gives it several MiB each way: its server may be flushing a large snapshot while
// the client, whose inbox is full, sends a command with a deadline.
#pragma once

#include <memory>
#include <utility>

#include "platform/net/stream.h"

namespace tarvik::net {

inline constexpr size_t kPipeCapacity = 64 * 1024;

std::pair<std::unique_ptr<Stream>, std::unique_ptr<Stream>> Pipe(size_t capacity = kPipeCapacity);

}  // namespace tarvik::net
