// An in-memory connection: two joined streams, what is written to one is read from the other.
// Replays feed a recorded session through one into the ordinary client; tests use them as a
// network stand-in. Each direction buffers up to 64 KiB; a writer waits for room.
#pragma once

#include <memory>
#include <utility>

#include "platform/net/stream.h"

namespace tarvik::net {

std::pair<std::unique_ptr<Stream>, std::unique_ptr<Stream>> Pipe();

}  // namespace tarvik::net
