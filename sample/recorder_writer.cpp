/*
 * Builds a recording in memory: a signature and the caller's header, then the blocks in the order
 * they are added, then an end mark with the duration. Numbers are varints, and strings carry their
 * length in front. A block is packed by itself with a fresh message table, so none refers to
 * another.
 */
#include <map>

#include "foundation/archive/deflate.h"
#include "sample/recorder.h"

namespace tarvik::sample {
namespace {

// Seven bits a byte, lowest first, the high bit set while more follow: 300 becomes AC 02, and 0
// still takes one byte.
void varint(std::string& out, uint64_t v) {
  do {
    uint8_t byte = v & 0x7f;
    v >>= 7;
    if (v != 0) byte |= 0x80;
    out.push_back(char(byte));
  } while (v != 0);
}

// The block's message table: a message met again is referred to by its place.
class Table {
 public:
  // Places count from 1 because 0 announces a new message: a, b, a is written as 0 1 a, 0 1 b, 1.
  void Ref(std::string& out, const std::string& msg) {
    const auto [at, added] = places_.emplace(msg, places_.size() + 1);
    if (!added) return varint(out, at->second);
    varint(out, 0);
    varint(out, msg.size());
    out += msg;
  }

 private:
  std::map<std::string, uint64_t, std::less<>> places_;
};

}  // namespace

std::string Wire(protocol::MessageRef message) {
  const auto body = protocol::Encode(message);
  return body ? std::string(body->begin(), body->end()) : std::string();
}

RecordingWriter::RecordingWriter(std::string_view header) {
  out_ = "SKREC\n";
  varint(out_, header.size());
  out_ += header;
}

// out_ grows only once the events are in order and the payload is deflated, so a refused block
// adds nothing. Events carry no count and run to the payload's end.
Result<void> RecordingWriter::Block(int64_t start, int64_t end, const std::vector<RecordedFrame>& frames,
                                    const std::vector<RecordedEvent>& events) {
  std::string payload;
  Table table;
  varint(payload, frames.size());
  for (const auto& frame : frames) {
    varint(payload, frame.ID);
    varint(payload, frame.Name.size());
    payload += frame.Name;
    varint(payload, frame.Msgs.size());
    for (const auto& msg : frame.Msgs) table.Ref(payload, msg);
  }
  int64_t time = start;
  for (const auto& event : events) {
    if (event.At < time) return Fail("event at {} ms before {} ms", event.At, time);
    varint(payload, uint64_t(event.At - time));
    time = event.At;
    table.Ref(payload, event.Msg);
    varint(payload, event.Items.size());
    for (const uint64_t item : event.Items) varint(payload, item);
  }
  TRY(const std::string data, archive::Deflate(payload, archive::Wrapping::kRaw));
  out_.push_back('B');
  varint(out_, uint64_t(start));
  varint(out_, uint64_t(end));
  varint(out_, data.size());
  out_ += data;
  return {};
}

// Moves the bytes out, so this has to be the writer's last call.
std::string RecordingWriter::Finish(int64_t duration) {
  out_.push_back('E');
  varint(out_, uint64_t(duration));
  return std::move(out_);
}

}  // namespace tarvik::sample
