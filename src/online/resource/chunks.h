// Fetching files over the game connection: each missing content is asked for in pieces of 16384
// bytes, at most 64 requests unanswered at any time, reassembled in memory, checked against its
// size and SHA-256 and stored in the cache. The requests go out from the loop that reads the
// answers: 64 at the start, then, as answers free room, in writes of half the window, so no
// second task shares the connection. Finished contents are hashed and written on a task of their
// own while the next ones arrive.
#pragma once

#include <cstddef>
#include <span>

#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"
#include "online/resource/cache.h"
#include "online/resource/conn.h"
#include "online/resource/manifest.h"
#include "online/resource/mirror.h"

namespace tarvik::resource {

inline constexpr size_t kChunkBytes = protocol::kChunkBytes;
inline constexpr size_t kChunkWindow = 64;

// Fetches every content of `files` that the cache lacks. onBytes hears each chunk's data length;
// onFile every file whose content is in the cache, those already there included. The stop token
// is looked at between answers; closing the connection wakes a wait for one.
Result<void> TakeFiles(const tasks::StopToken& stop, Conn& conn, const Cache& cache,
                       std::span<const BaseFile> files, const OnBytes& onBytes, const OnFile& onFile);

}  // namespace tarvik::resource
