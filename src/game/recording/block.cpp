/*
 * Turns a block's inflated bytes into tables that index those same bytes. Parse reads front to
 * back: first the frames, then groups of deliveries until the payload ends, with each new message
 * stored inline where it is first referred to. Every table entry is charged against the cap before
 * it is stored, so a small payload cannot grow without bound. Msg and Since then read the finished
 * tables.
 */
#include "game/recording/block.h"

#include <algorithm>
#include <limits>

#include "game/recording/recording.h"

namespace tarvik::recording {

// Each byte gives seven bits, lowest first, and its top bit says that more follow: 0xAC 0x02 is 44
// + 2 * 128 = 300. On failure, at may already have moved.
std::optional<uint64_t> ReadVarint(std::span<const uint8_t> data, size_t& at) {
  uint64_t value = 0;
  for (int i = 0; i < 10; ++i) {
    if (at >= data.size()) return std::nullopt;
    const uint8_t byte = data[at++];
    // Nine bytes fill 63 bits, so the tenth has room for one more; anything above 1 would overflow
    // or run on.
    if (i == 9 && byte > 1) return std::nullopt;
    value |= uint64_t(byte & 0x7f) << (7 * i);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

namespace {

struct Cursor {
  std::span<const uint8_t> data;
  size_t at = 0;

  size_t remaining() const { return data.size() - at; }
  std::optional<uint64_t> varint() { return ReadVarint(data, at); }
};

// Checks before adding, since signed overflow is undefined. A time that reaches the maximum stays
// there, which keeps the events in order.
int64_t saturatedAdd(int64_t a, uint64_t b) {
  constexpr auto kMax = std::numeric_limits<int64_t>::max();
  if (b > uint64_t(kMax) || a > kMax - int64_t(b)) return kMax;
  return a + int64_t(b);
}

Unexpected broken() { return Fail(kBrokenBlock, "broken block"); }
Unexpected tooLarge() { return Fail(kBlockTooLarge, "block too large"); }

// What each parsed piece takes, with what a query of the block makes of it: every frame is
// also a Frame of Everyone and its name two copies, every message it names a Bytes, and every
// event a delivery or an event of Sent and Events.
constexpr size_t kPerFrame = sizeof(Block::FrameRec) + sizeof(Frame);
constexpr size_t kPerFrameMsg = sizeof(uint32_t) + sizeof(Bytes);
constexpr size_t kPerMsg = sizeof(std::pair<size_t, size_t>);
constexpr size_t kPerEvent = sizeof(Block::EventRec) + std::max(sizeof(Delivery), sizeof(Event));
constexpr size_t kPerNote = sizeof(uint32_t) + sizeof(Bytes);

}  // namespace

Result<Block> Block::Parse(std::string payload, int64_t startMs, int64_t cap) {
  Block block;
  block.payload = std::move(payload);
  Cursor in{std::span(reinterpret_cast<const uint8_t*>(block.payload.data()), block.payload.size())};
  // The sign is tested first: a negative cap cast to unsigned would pass as a huge one.
  if (cap < 0 || block.payload.size() > uint64_t(cap)) return tooLarge();
  // Counts are at most the bytes that remain, so no charge overflows.
  size_t left = size_t(cap) - block.payload.size();
  const auto charge = [&left](uint64_t count, size_t each) {
    // Divides so that nothing is multiplied before it is known to fit. With 100 bytes left and 24
    // each, 4 pass and leave 4; 5 fail and left is unchanged.
    if (count > left / each) return false;
    left -= size_t(count) * each;
    return true;
  };

  // reference can only return nothing, so this flag tells an exhausted budget from malformed data.
  bool over = false;
  const auto failed = [&over] { return over ? tooLarge() : broken(); };
  // A reference: 0 brings a new message into the table, r names entry r - 1.
  const auto reference = [&]() -> std::optional<uint32_t> {
    const auto r = in.varint();
    if (!r) return std::nullopt;
    if (*r == 0) {
      const auto length = in.varint();
      if (!length || *length > in.remaining()) return std::nullopt;
      if (block.msgs.size() >= std::numeric_limits<uint32_t>::max()) return std::nullopt;
      if (!charge(1, kPerMsg)) {
        over = true;
        return std::nullopt;
      }
      // Offsets survive a move of the block, where pointers into a short payload string would not.
      block.msgs.emplace_back(in.at, size_t(*length));
      in.at += size_t(*length);
      return uint32_t(block.msgs.size() - 1);
    }
    // With two entries in the table, 1 and 2 name entries 0 and 1, 3 is broken, and 0 would have
    // added entry 2.
    if (*r > block.msgs.size()) return std::nullopt;
    return uint32_t(*r - 1);
  };

  const auto frameCount = in.varint();
  // A frame takes at least one byte, so a larger count must be false; rejecting it here bounds the
  // loop.
  if (!frameCount || *frameCount > in.remaining()) return broken();
  if (!charge(*frameCount, kPerFrame)) return tooLarge();
  for (uint64_t f = 0; f < *frameCount; ++f) {
    FrameRec frame;
    const auto id = in.varint();
    const auto nameLength = id ? in.varint() : std::nullopt;
    if (!nameLength || *nameLength > in.remaining()) return broken();
    if (!charge(*nameLength, 2)) return tooLarge();
    frame.id = uint32_t(*id);
    frame.name.assign(block.payload, in.at, size_t(*nameLength));
    in.at += size_t(*nameLength);
    const auto count = in.varint();
    if (!count || *count > in.remaining()) return broken();
    if (!charge(*count, kPerFrameMsg)) return tooLarge();
    for (uint64_t m = 0; m < *count; ++m) {
      const auto ref = reference();
      if (!ref) return failed();
      frame.msgs.push_back(*ref);
    }
    block.frames.push_back(std::move(frame));
  }

  int64_t time = startMs;
  while (in.remaining() > 0) {
    const auto delta = in.varint();
    if (!delta) return broken();
    // Deltas add up from the block's start: from 60000, deltas of 1000 and 500 give 61000 and
    // 61500. They are unsigned, so events end up sorted by time, as Since needs.
    time = saturatedAdd(time, *delta);
    const auto ref = reference();
    if (!ref) return failed();
    const auto items = in.varint();
    if (!items || *items > in.remaining()) return broken();
    if (!charge(*items, kPerEvent)) return tooLarge();
    for (uint64_t i = 0; i < *items; ++i) {
      const auto item = in.varint();
      if (!item) return broken();
      if (*item == 0 && !charge(1, kPerNote)) return tooLarge();
      // Taken before the push below, so it is the index of the event about to be added.
      if (*item == 0) block.notes.push_back(uint32_t(block.events.size()));
      // The low bit is the watcher flag and the rest is the recipient: 20 is recipient 10, 21 is
      // recipient 10 with the flag set.
      block.events.push_back({time, uint32_t(*item >> 1), (*item & 1) != 0, *ref});
    }
  }
  return block;
}

// i must come from this block's own tables, as it is not checked. The span points into payload, so
// the block must outlive it.
std::span<const uint8_t> Block::Msg(uint32_t i) const {
  const auto [at, size] = msgs[i];
  return std::span(reinterpret_cast<const uint8_t*>(payload.data()) + at, size);
}

std::pair<size_t, size_t> Block::Since(int64_t a, int64_t b) const {
  const auto after = [&](int64_t t) {
    return size_t(std::upper_bound(events.begin(), events.end(), t,
                                   [](int64_t v, const EventRec& e) { return v < e.at; }) -
                  events.begin());
  };
  const size_t first = after(a);
  // Keeps the range empty when b is before a. For events at 1000, 2000, 2000 and 3000, Since(1000,
  // 2000) gives {1, 3}.
  const size_t last = std::max(first, after(b));
  return {first, last};
}

}  // namespace tarvik::recording
