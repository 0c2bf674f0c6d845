// Recording files built byte by byte for tests: damaged ones included, which a writer would
// never make.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/archive/deflate.h"

namespace tarvik::recording::testing {

inline std::string Varint(uint64_t v) {
  std::string out;
  do {
    uint8_t byte = v & 0x7f;
    v >>= 7;
    if (v != 0) byte |= 0x80;
    out.push_back(char(byte));
  } while (v != 0);
  return out;
}

// A message reference that brings a new message into the block's table.
inline std::string New(std::string_view bytes) {
  return Varint(0) + Varint(bytes.size()) + std::string(bytes);
}
// A reference to table entry i (counted from 0).
inline std::string Ref(uint32_t i) { return Varint(uint64_t(i) + 1); }

inline std::string FrameBytes(uint32_t id, std::string_view name, const std::vector<std::string>& refs) {
  std::string out = Varint(id) + Varint(name.size()) + std::string(name) + Varint(refs.size());
  for (const auto& r : refs) out += r;
  return out;
}
inline std::string EventBytes(uint64_t delta, const std::string& ref, const std::vector<uint64_t>& items) {
  std::string out = Varint(delta) + ref + Varint(items.size());
  for (const uint64_t item : items) out += Varint(item);
  return out;
}
inline std::string Payload(const std::vector<std::string>& frames, const std::vector<std::string>& events) {
  std::string out = Varint(frames.size());
  for (const auto& f : frames) out += f;
  for (const auto& e : events) out += e;
  return out;
}

// Raw deflate as zlib writes it, and one stored block written by hand (at most 65535 bytes).
inline std::string Deflated(std::string_view payload) {
  return *archive::Deflate(payload, archive::Wrapping::kRaw);
}
inline std::string Stored(std::string_view payload) {
  const auto n = uint16_t(payload.size());
  std::string out{char(0x01), char(n & 0xff), char(n >> 8), char(~n & 0xff), char((~n >> 8) & 0xff)};
  return out + std::string(payload);
}

inline std::string BlockRecord(uint64_t start, uint64_t end, std::string_view compressed) {
  return "B" + Varint(start) + Varint(end) + Varint(compressed.size()) + std::string(compressed);
}
inline std::string EndRecord(uint64_t duration) { return "E" + Varint(duration); }

inline std::string File(std::string_view header, const std::vector<std::string>& records) {
  std::string out = "SKREC\n" + Varint(header.size()) + std::string(header);
  for (const auto& r : records) out += r;
  return out;
}
inline constexpr std::string_view kHeader = R"({"Format":1,"Base":"ferrow","Hash":"abc"})";

}  // namespace tarvik::recording::testing

namespace tarvik::recording::testing {

// A block from whole frames and events, each message new in the table.
struct TestFrame {
  uint32_t ID = 0;
  std::string Name;
  std::vector<std::string> Msgs;
};
struct TestEvent {
  uint64_t At = 0;  // ms, from the recording's time 0
  std::string Msg;
  std::vector<uint64_t> Items;  // id << 1 | watcher; 0 for a note line
};

inline std::string BlockOf(uint64_t start, uint64_t end, const std::vector<TestFrame>& frames,
                           const std::vector<TestEvent>& events) {
  std::vector<std::string> f;
  for (const auto& frame : frames) {
    std::vector<std::string> refs;
    for (const auto& m : frame.Msgs) refs.push_back(New(m));
    f.push_back(FrameBytes(frame.ID, frame.Name, refs));
  }
  std::vector<std::string> e;
  uint64_t time = start;
  for (const auto& event : events) {
    e.push_back(EventBytes(event.At - time, New(event.Msg), event.Items));
    time = event.At;
  }
  return BlockRecord(start, end, Deflated(Payload(f, e)));
}

}  // namespace tarvik::recording::testing
