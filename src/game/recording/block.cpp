#include "game/recording/block.h"

#include <algorithm>
#include <limits>

namespace tarvik::recording {

std::optional<uint64_t> ReadVarint(std::span<const uint8_t> data, size_t& at) {
  uint64_t value = 0;
  for (int i = 0; i < 10; ++i) {
    if (at >= data.size()) return std::nullopt;
    const uint8_t byte = data[at++];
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

int64_t saturatedAdd(int64_t a, uint64_t b) {
  constexpr auto kMax = std::numeric_limits<int64_t>::max();
  if (b > uint64_t(kMax) || a > kMax - int64_t(b)) return kMax;
  return a + int64_t(b);
}

Unexpected broken() { return Fail(kBrokenBlock, "broken block"); }

}  // namespace

Result<Block> Block::Parse(std::string payload, int64_t startMs) {
  Block block;
  block.payload = std::move(payload);
  Cursor in{std::span(reinterpret_cast<const uint8_t*>(block.payload.data()), block.payload.size())};

  // A reference: 0 brings a new message into the table, r names entry r - 1.
  const auto reference = [&]() -> std::optional<uint32_t> {
    const auto r = in.varint();
    if (!r) return std::nullopt;
    if (*r == 0) {
      const auto length = in.varint();
      if (!length || *length > in.remaining()) return std::nullopt;
      if (block.msgs.size() >= std::numeric_limits<uint32_t>::max()) return std::nullopt;
      block.msgs.emplace_back(in.at, size_t(*length));
      in.at += size_t(*length);
      return uint32_t(block.msgs.size() - 1);
    }
    if (*r > block.msgs.size()) return std::nullopt;
    return uint32_t(*r - 1);
  };

  const auto frameCount = in.varint();
  if (!frameCount || *frameCount > in.remaining()) return broken();
  for (uint64_t f = 0; f < *frameCount; ++f) {
    FrameRec frame;
    const auto id = in.varint();
    const auto nameLength = id ? in.varint() : std::nullopt;
    if (!nameLength || *nameLength > in.remaining()) return broken();
    frame.id = uint32_t(*id);
    frame.name.assign(block.payload, in.at, size_t(*nameLength));
    in.at += size_t(*nameLength);
    const auto count = in.varint();
    if (!count || *count > in.remaining()) return broken();
    for (uint64_t m = 0; m < *count; ++m) {
      const auto ref = reference();
      if (!ref) return broken();
      frame.msgs.push_back(*ref);
    }
    block.frames.push_back(std::move(frame));
  }

  int64_t time = startMs;
  while (in.remaining() > 0) {
    const auto delta = in.varint();
    if (!delta) return broken();
    time = saturatedAdd(time, *delta);
    const auto ref = reference();
    if (!ref) return broken();
    const auto items = in.varint();
    if (!items || *items > in.remaining()) return broken();
    for (uint64_t i = 0; i < *items; ++i) {
      const auto item = in.varint();
      if (!item) return broken();
      if (*item == 0) block.notes.push_back(uint32_t(block.events.size()));
      block.events.push_back({time, uint32_t(*item >> 1), (*item & 1) != 0, *ref});
    }
  }
  return block;
}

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
  const size_t last = std::max(first, after(b));
  return {first, last};
}

}  // namespace tarvik::recording
