// One block of a recording after inflating: the message table, every character's snapshot at
// the block's start and the deliveries after it. Parsed once, then shared read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/error/error.h"

namespace tarvik::recording {

inline constexpr ErrorKind kBrokenBlock{"recording: broken block"};
inline constexpr ErrorKind kBlockTooLarge{"recording: block too large"};

// An unsigned LEB128 number of at most 10 bytes, from `at` on; nothing when malformed or cut.
std::optional<uint64_t> ReadVarint(std::span<const uint8_t> data, size_t& at);

class Block {
 public:
  struct FrameRec {
    uint32_t id = 0;
    std::string name;
    std::vector<uint32_t> msgs;
  };
  struct EventRec {
    int64_t at = 0;  // ms
    uint32_t to = 0;
    bool watcher = false;
    uint32_t msg = 0;
  };

  // Fails with "broken block" on a malformed varint, a length past the end or a reference to a
  // table entry that does not exist; with kBlockTooLarge when the payload and what it parses
  // into, with the snapshots and deliveries that queries make of it, would take more than `cap`
  // bytes. A one-byte recipient becomes an event and a delivery dozens of bytes long, so the
  // payload's own cap bounds little.
  static Result<Block> Parse(std::string payload, int64_t startMs, int64_t cap);

  std::span<const uint8_t> Msg(uint32_t i) const;
  // The events with a time after a and at most b (a = -1: every event up to b), as an index
  // range [first, last).
  std::pair<size_t, size_t> Since(int64_t a, int64_t b) const;

  std::string payload;
  std::vector<std::pair<size_t, size_t>> msgs;  // offset and length in the payload
  std::vector<FrameRec> frames;
  std::vector<EventRec> events;
  std::vector<uint32_t> notes;  // indexes of the note events
};

}  // namespace tarvik::recording
