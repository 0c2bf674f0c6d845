/*
 * Holds a recording's bytes in memory and answers queries by time, inflating blocks only when one
 * is needed. FromBytes checks the magic and the header, then scan indexes the blocks without
 * opening them. Queries for characters or messages pick blocks by time and get them from block,
 * which inflates, parses and caches under the mutex. A block that cannot be read makes a query
 * return less rather than fail.
 */
#include "game/recording/recording.h"

#include <algorithm>
#include <limits>

#include "foundation/archive/deflate.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "game/recording/block.h"

namespace tarvik::recording {
namespace {

constexpr int64_t kNanosPerMilli = 1'000'000;
constexpr int64_t kMaxMillis = std::numeric_limits<int64_t>::max();
constexpr uint64_t kHeaderDecodedCap = uint64_t{64} << 20;

Error notRecording() { return Error(kNotRecording, "not a recording of a game"); }

// Times in the file are unsigned 64-bit; a plain cast would turn the largest ones negative and put
// them before everything else.
int64_t clampMillis(uint64_t ms) { return ms > uint64_t(kMaxMillis) ? kMaxMillis : int64_t(ms); }

std::span<const uint8_t> octets(const std::string& data) {
  return std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

}  // namespace

// Drops the fraction: 2.9 ms counts as 2, so an event at 3 ms is not due yet.
int64_t Millis(Span span) { return span.count() / kNanosPerMilli; }

Span FromMillis(int64_t ms) {
  // The largest count of milliseconds whose nanoseconds still fit; beyond it the result sticks at
  // the ends of Span instead of overflowing.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / kNanosPerMilli;
  if (ms > kLimit) return Span::max();
  if (ms < -kLimit) return Span::min();
  return Span(ms * kNanosPerMilli);
}

Recording::~Recording() = default;

Result<std::shared_ptr<Recording>> Recording::Load(const files::Path& path) {
  TRY(auto file, files::File::Open(path));
  // The result is checked only after the file is closed, so a failed read closes it too.
  auto data = files::ReadWhole(file, kFileCap);
  (void)file.Close();
  if (!data) return Fail(data.error().Wrap(files::ToUtf8(path)));
  return FromBytes(std::move(*data)).transform_error(Wrap(files::ToUtf8(path)));
}

Result<std::shared_ptr<Recording>> Recording::Read(files::Reader& reader) {
  TRY(auto data, files::ReadAll(reader, kFileCap));
  return FromBytes(std::move(data));
}

Result<std::shared_ptr<Recording>> Recording::FromBytes(std::string data, int64_t blockCap) {
  if (data.size() < kMagic.size() || std::string_view(data).substr(0, kMagic.size()) != kMagic)
    return Fail(notRecording());
  size_t at = kMagic.size();
  const auto length = ReadVarint(octets(data), at);
  // Also refuses data that ends right after the length. The length is compared with what remains,
  // because adding it to at could wrap.
  if (!length || at >= data.size() || *length > data.size() - at) return Fail(notRecording());
  const std::string_view headerText = std::string_view(data).substr(at, size_t(*length));
  // A dense header decodes to many times its size: what it may take is bounded, not its length.
  auto header = json::Decode<recording::Header>(headerText, {.MaxDecoded = kHeaderDecodedCap});
  if (!header) {
    const Error cause = notRecording();
    return Fail(Error::Caused(cause.Text() + ": " + header.error().Text(), {cause}));
  }
  if (header->Format != kReadsFormat)
    return Fail(kFormat, "a recording of format {}; this program reads {}", header->Format, kReadsFormat);

  std::shared_ptr<Recording> rec(new Recording());
  rec->header_ = std::move(*header);
  rec->blockCap_ = blockCap;
  // headerText views data, so it must not be used after this move. at and length are plain offsets
  // and still hold in data_, which scan reads next.
  rec->data_ = std::move(data);
  rec->scan(at + size_t(*length));
  // Has to follow scan: it needs one flag per indexed block.
  rec->overCap_.assign(rec->index_.size(), false);
  return rec;
}

// A damaged tail only shortens the index: the scan stops at the first record it cannot read.
void Recording::scan(size_t p) {
  const auto bytes = octets(data_);
  while (p < bytes.size()) {
    const uint8_t kind = bytes[p++];
    if (kind == 'B') {
      const auto start = ReadVarint(bytes, p);
      const auto end = start ? ReadVarint(bytes, p) : std::nullopt;
      const auto size = end ? ReadVarint(bytes, p) : std::nullopt;
      // Each number is read only if the one before it was, so a missing size covers a failure in
      // any of the three.
      if (!size || *size > bytes.size() - p) return;
      // p is where the compressed bytes begin; the scan records it and steps over them.
      index_.push_back({clampMillis(*start), clampMillis(*end), p, size_t(*size)});
      // Block ends give the duration as they come, so a recording cut before its end record still
      // has one.
      duration_ = std::max(duration_, FromMillis(clampMillis(*end)));
      p += size_t(*size);
    } else if (kind == 'E') {
      // The end record's total replaces the duration gathered from the blocks, even when it is
      // smaller, and whatever follows the record is ignored.
      if (const auto total = ReadVarint(bytes, p)) duration_ = FromMillis(clampMillis(*total));
      return;
    } else {
      return;
    }
  }
}

Span Recording::Start() const { return index_.empty() ? Span{} : FromMillis(index_.front().start); }

std::shared_ptr<const Block> Recording::block(size_t i) const {
  // Held through inflating and parsing, so two threads that want the same block inflate it once
  // and the second finds it in the cache.
  std::lock_guard lock(mu_);
  if (const auto hit = cache_.find(i); hit != cache_.end()) return hit->second;
  if (overCap_[i]) return nullptr;
  const BlockRef& ref = index_[i];
  // Counts attempts, including those that fail below.
  ++inflations_;
  auto payload =
      archive::Inflate(std::string_view(data_).substr(ref.at, ref.size), archive::Wrapping::kRaw, blockCap_);
  if (!payload) {
    // Only a failure for size is remembered, since the same cap would refuse the block again.
    // After other failures the next request tries anew.
    if (payload.error().Is(archive::kTooLarge)) overCap_[i] = true;
    return nullptr;
  }
  // The cap applies a second time here, now to the payload together with what is parsed from it.
  auto parsed = Block::Parse(std::move(*payload), ref.start, blockCap_);
  if (!parsed) {
    if (parsed.error().Is(kBlockTooLarge)) overCap_[i] = true;
    return nullptr;
  }
  // At most four blocks stay cached: with 0 to 3 held, loading block 4 drops them all and leaves 4
  // alone. Callers still using a dropped block keep it alive through their shared pointer.
  if (cache_.size() > 3) cache_.clear();
  auto shared = std::make_shared<const Block>(std::move(*parsed));
  cache_.emplace(i, shared);
  return shared;
}

bool Recording::Cached(size_t i) const {
  std::lock_guard lock(mu_);
  return cache_.contains(i);
}

size_t Recording::Inflations() const {
  std::lock_guard lock(mu_);
  return inflations_;
}

// The last block that starts at or before ms, or -1 before the first. With starts 0 and 60000,
// 59999 gives 0 and 60000 gives 1. Ends are not looked at, so a time past the last block still
// gives that block. The search relies on the index being ordered by start.
int64_t Recording::blockAt(int64_t ms) const {
  const auto after = std::upper_bound(index_.begin(), index_.end(), ms,
                                      [](int64_t t, const BlockRef& ref) { return t < ref.start; });
  return (after - index_.begin()) - 1;
}

std::shared_ptr<const Block> Recording::loadAt(Span t) const {
  const int64_t i = blockAt(Millis(t));
  return i < 0 ? nullptr : block(size_t(i));
}

std::vector<Cast> Recording::Cast(Span t) const {
  std::vector<recording::Cast> out;
  const auto b = loadAt(t);
  if (!b) return out;
  for (const auto& frame : b->frames) out.push_back({frame.id, frame.name});
  std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.ID < y.ID; });
  return out;
}

Snapshot Recording::Seek(uint32_t id, Span t) const {
  const auto b = loadAt(t);
  if (!b) return {};
  const auto frame =
      std::find_if(b->frames.begin(), b->frames.end(), [&](const auto& f) { return f.id == id; });
  // A character without a frame in this block gets an empty result, even if deliveries in the
  // block reach it.
  if (frame == b->frames.end()) return {};
  Snapshot out{.Present = true};
  for (const uint32_t m : frame->msgs) out.Msgs.emplace_back(b, b->Msg(m));
  // Event times start at the block's own start, which is never negative, so -1 takes in everything
  // up to t.
  const auto [first, last] = b->Since(-1, Millis(t));
  for (size_t e = first; e < last; ++e)
    if (b->events[e].to == id) out.Msgs.emplace_back(b, b->Msg(b->events[e].msg));
  return out;
}

// Visits events after from and up to and including to, block by block. Each visitor also gets the
// shared block, to tie the message bytes it keeps to their owner.
template <class Visit>
void Recording::eachInSpan(Span from, Span to, Visit visit) const {
  const int64_t a = Millis(from);
  const int64_t z = Millis(to);
  for (size_t i = 0; i < index_.size(); ++i) {
    // With from at 60000, a block covering 0 to 60000 is skipped without inflating it, and an
    // event at exactly 60000 in the next block is left to Since, which excludes it.
    if (index_[i].start > z || index_[i].end <= a) continue;
    const auto b = block(i);
    if (!b) continue;
    const auto [first, last] = b->Since(a, z);
    for (size_t e = first; e < last; ++e) visit(b, b->events[e]);
  }
}

std::vector<Event> Recording::Events(uint32_t id, Span from, Span to) const {
  std::vector<Event> out;
  eachInSpan(from, to, [&](const std::shared_ptr<const Block>& b, const Block::EventRec& e) {
    if (e.to == id) out.push_back({FromMillis(e.at), Bytes(b, b->Msg(e.msg))});
  });
  return out;
}

std::vector<Delivery> Recording::Sent(Span from, Span to) const {
  std::vector<Delivery> out;
  eachInSpan(from, to, [&](const std::shared_ptr<const Block>& b, const Block::EventRec& e) {
    // Notes are stored with recipient 0, so they are not deliveries; they come from Notes instead.
    if (e.to != 0) out.push_back({FromMillis(e.at), e.to, Bytes(b, b->Msg(e.msg))});
  });
  return out;
}

namespace {

std::vector<Frame> framesOf(const std::shared_ptr<const Block>& b) {
  std::vector<Frame> out;
  for (const auto& f : b->frames) {
    Frame frame{f.id, f.name, {}};
    for (const uint32_t m : f.msgs) frame.Msgs.emplace_back(b, b->Msg(m));
    out.push_back(std::move(frame));
  }
  // Everyone's binary search depends on this order.
  std::stable_sort(out.begin(), out.end(), [](const Frame& x, const Frame& y) { return x.ID < y.ID; });
  return out;
}

}  // namespace

std::vector<Frame> Recording::Everyone(Span t) const {
  const auto b = loadAt(t);
  if (!b) return {};
  std::vector<Frame> out = framesOf(b);
  const auto [first, last] = b->Since(-1, Millis(t));
  for (size_t e = first; e < last; ++e) {
    const auto& event = b->events[e];
    // One pass over the events serves all characters, where calling Seek for each would walk them
    // once per character. Deliveries to an id without a frame are dropped.
    const auto frame = std::lower_bound(out.begin(), out.end(), event.to,
                                        [](const Frame& f, uint32_t id) { return f.ID < id; });
    if (frame != out.end() && frame->ID == event.to) frame->Msgs.emplace_back(b, b->Msg(event.msg));
  }
  return out;
}

std::vector<Bytes> Recording::Notes(Span t) const {
  std::vector<Bytes> out;
  const auto b = loadAt(t);
  if (!b) return out;
  const int64_t ms = Millis(t);
  for (const uint32_t e : b->notes) {
    // Notes are indexed in event order and events are sorted by time, so the first one past t ends
    // the search. Only the block that holds t is read, not the ones before it.
    if (b->events[e].at > ms) break;
    out.emplace_back(b, b->Msg(b->events[e].msg));
  }
  return out;
}

void Recording::Pictures(const std::function<bool(Span, std::vector<Frame>)>& take) const {
  for (size_t i = 0; i < index_.size(); ++i) {
    const auto b = block(i);
    // An unreadable block is passed over and the later ones are still shown.
    if (!b) continue;
    // block has released the mutex by now, so take may query the recording itself. Returning false
    // stops before the next block is inflated.
    if (!take(FromMillis(index_[i].start), framesOf(b))) return;
  }
}

}  // namespace tarvik::recording
