#include "scripting/hostproc/stream.h"

#include <fmt/format.h>

namespace tarvik::hostproc {

Result<void> SendBody(net::Stream& stream, std::string_view body) {
  std::string framed(8, '\0');
  framed += body;
  return SendFramed(stream, std::move(framed));
}

Result<void> SendFramed(net::Stream& stream, std::string framed) {
  const uint64_t size = framed.size() - 8;
  for (int i = 0; i < 8; ++i) framed[size_t(i)] = char(size >> (8 * i));
  return stream.Write(std::string_view(framed));
}

Answer Patch(exchange::Output out, std::vector<dmgui::Draw>& last) {
  Answer answer;
  if (!out.GUISet) {
    answer.Out = std::move(out);
    return answer;
  }
  if (!out.GUI.empty() && out.GUI.size() == last.size()) {
    std::vector<DrawChange> changes;
    for (size_t i = 0; i < last.size() && changes.size() <= last.size() / 2; ++i)
      if (!(out.GUI[i] == last[i])) changes.push_back({i, out.GUI[i]});
    if (changes.size() <= last.size() / 2) answer.Changes = std::move(changes);
  }
  last = std::move(out.GUI);
  out.GUI.clear();
  answer.Out = std::move(out);
  if (!answer.Changes) answer.Out.GUI = last;
  return answer;
}

std::optional<exchange::Output> Apply(Answer answer, std::vector<dmgui::Draw>& last,
                                      std::vector<dmgui::Draw>* ahead) {
  exchange::Output& out = answer.Out;
  if (answer.Changes) {
    if (!out.GUISet || !out.GUI.empty() || last.empty()) return std::nullopt;
    uint64_t next = 0;
    for (const DrawChange& change : *answer.Changes) {
      if (change.At < next || change.At >= last.size()) return std::nullopt;
      next = change.At + 1;
    }
    const bool copied = ahead && ahead->size() == last.size();
    for (DrawChange& change : *answer.Changes) {
      if (copied) (*ahead)[change.At] = change.Item;
      last[change.At] = std::move(change.Item);
    }
    if (copied)
      out.GUI = std::move(*ahead);
    else
      out.GUI = last;
  } else if (out.GUISet) {
    last = out.GUI;
  }
  // A new list changed `last`, so a copy made of it before is spent or out of date; without
  // one the copy still matches and serves the next answer.
  if (ahead && out.GUISet) ahead->clear();
  return std::move(out);
}

namespace {

Error endInside(const Error& e) { return e.Is(kEndOfStream) ? e.As(kUnexpectedEnd) : e; }

Result<uint64_t> sizeOf(const uint8_t* head, size_t max) {
  detail::Reader reader(head, head + 8);
  const uint64_t size = reader.U64();
  if (size > max) return Fail(kTooMuch, "a record of {} bytes, more than {}", size, max);
  return size;
}

// A room that held one large record is let go once it is empty again.
constexpr size_t kKeptRoom = size_t{1} << 20;

}  // namespace

Result<std::span<const uint8_t>> RecordReader::Next(size_t max) {
  if (start_ == end_) {
    start_ = end_ = 0;
    if (room_.size() > kKeptRoom) std::string().swap(room_);
  }
  if (auto head = fill(8); !head) {
    if (start_ == end_) return Fail(std::move(head).error());
    return Fail(endInside(head.error()));
  }
  const auto* held = reinterpret_cast<const uint8_t*>(room_.data());
  TRY(const uint64_t size, sizeOf(held + start_, max));
  TRY_VOID(fill(8 + size).transform_error(endInside));
  held = reinterpret_cast<const uint8_t*>(room_.data());
  const std::span<const uint8_t> body(held + start_ + 8, size);
  start_ += 8 + size;
  return body;
}

Result<void> RecordReader::fill(size_t need) {
  while (end_ - start_ < need) {
    if (room_.size() - start_ < need) {
      // Held bytes move to the front; the room grows to the record, whose size Next has held
      // to its cap.
      std::memmove(room_.data(), room_.data() + start_, end_ - start_);
      end_ -= start_;
      start_ = 0;
      if (room_.size() < need) room_.resize(std::max(need, RecordReader::kReadRoom));
    }
    const size_t free = room_.size() - end_;  // more than none: what is held is short of `need`
    TRY(const size_t got, stream_.Read(std::span(reinterpret_cast<uint8_t*>(room_.data()) + end_, free)));
    end_ += got;
  }
  return {};
}

}  // namespace tarvik::hostproc
