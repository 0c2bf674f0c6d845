// A recording of a bot game, loaded whole: for every moment, which characters were present and
// which wire messages each of them was sent, plus the bots' notes. The file is a magic line, a
// JSON header and deflate blocks, each holding every character's snapshot at the block's start
// and the deliveries that follow it. Queries by time inflate the block they need on demand.
//
// One Recording is shared by the playback server's task and the frame loop: its block cache is
// guarded by its own lock, and the parsed blocks are never changed, so message bytes handed out
// stay valid for as long as the caller holds them, whatever the cache drops afterwards.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"
#include "foundation/json/codec.h"

namespace tarvik::recording {

inline constexpr ErrorKind kNotRecording{"recording: not a recording"};
inline constexpr ErrorKind kFormat{"recording: unknown format"};

inline constexpr std::string_view kMagic = "SKREC\n";
inline constexpr int64_t kReadsFormat = 1;
// No block inflates to more: a crafted file of a few megabytes could otherwise ask for gigabytes.
inline constexpr int64_t kBlockCap = int64_t{256} << 20;
// The whole file is kept in memory.
inline constexpr size_t kFileCap = size_t{2} << 30;

using Span = std::chrono::nanoseconds;

struct Header {
  int64_t Format = 0;
  std::string Base;
  std::string Hash;
  int64_t Protocol = 0;
  uint64_t Seed = 0;
  std::vector<std::string> Args;
  std::string Program;
  int64_t Every = 0;  // nanoseconds
  json::Raw Notes;    // the bots' catalogue as JSON text; empty when absent
  static constexpr auto Fields(auto& f) {
    return f("Format", &Header::Format), f("Base", &Header::Base), f("Hash", &Header::Hash),
           f("Protocol", &Header::Protocol), f("Seed", &Header::Seed), f("Args", &Header::Args),
           f("Program", &Header::Program), f("Every", &Header::Every), f("Notes", &Header::Notes);
  }
};

// Read-only message bytes that keep the storage they point into alive.
class Bytes {
 public:
  Bytes() = default;
  Bytes(std::shared_ptr<const void> hold, std::span<const uint8_t> bytes)
      : hold_(std::move(hold)), bytes_(bytes) {}
  std::span<const uint8_t> Span() const { return bytes_; }
  std::string_view Text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
  size_t Size() const { return bytes_.size(); }
  bool Empty() const { return bytes_.empty(); }

 private:
  std::shared_ptr<const void> hold_;
  std::span<const uint8_t> bytes_;
};

struct Cast {
  uint32_t ID = 0;
  std::string Name;
};

struct Frame {
  uint32_t ID = 0;
  std::string Name;
  std::vector<Bytes> Msgs;
};

struct Event {
  Span At{};
  Bytes Data;
};

struct Delivery {
  Span At{};
  uint32_t To = 0;
  Bytes Data;
};

// What brings a fresh client to one character's state at a moment.
struct Snapshot {
  std::vector<Bytes> Msgs;
  bool Present = false;  // the character is in the block that holds the moment
};

class Block;

// What the recorded world reads of a recording: every character's snapshot at a moment and
// every delivery of a span.
class Recorded {
 public:
  virtual ~Recorded() = default;
  virtual std::vector<Frame> Everyone(Span t) const = 0;
  virtual std::vector<Delivery> Sent(Span from, Span to) const = 0;
};

class Recording final : public Recorded {
 public:
  // Opens, reads and closes the file; failures of the reading carry the path ("%s: %w"), a
  // failure to open is the system's as it comes.
  static Result<std::shared_ptr<Recording>> Load(const files::Path& path);
  static Result<std::shared_ptr<Recording>> Read(files::Reader& reader);
  // `blockCap`: what one block may inflate to, and take once parsed and queried; a block past
  // it is broken for good.
  static Result<std::shared_ptr<Recording>> FromBytes(std::string data, int64_t blockCap = kBlockCap);

  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  ~Recording() override;

  const recording::Header& Header() const { return header_; }
  Span Duration() const { return duration_; }
  // The first block's start, or 0 without blocks.
  Span Start() const;
  size_t BlockCount() const { return index_.size(); }

  // The characters of the block that holds t, by id ascending; empty when none holds it.
  std::vector<recording::Cast> Cast(Span t) const;
  recording::Snapshot Seek(uint32_t id, Span t) const;
  // The messages to the character after `from` and up to `to`, across blocks.
  std::vector<Event> Events(uint32_t id, Span from, Span to) const;
  // Every delivery in the span but the note lines.
  std::vector<Delivery> Sent(Span from, Span to) const override;
  // Every character's snapshot at t, by id ascending.
  std::vector<Frame> Everyone(Span t) const override;
  // The note lines of the block that holds t, up to t, in recorded order.
  std::vector<Bytes> Notes(Span t) const;
  // Each block's start with its frames' snapshot messages, in index order, until `take` answers
  // false; blocks that fail to load are skipped.
  void Pictures(const std::function<bool(Span start, std::vector<Frame> frames)>& take) const;

  // Whether block i is parsed and cached, and how many times a block was inflated: what the
  // cache saves, for tests and measurements.
  bool Cached(size_t i) const;
  size_t Inflations() const;

 private:
  struct BlockRef {
    int64_t start = 0;  // ms
    int64_t end = 0;    // ms
    size_t at = 0;      // offset of the compressed data in the file
    size_t size = 0;
  };

  Recording() = default;
  void scan(size_t from);
  std::shared_ptr<const Block> block(size_t i) const;
  // The index of the last block starting at or before the time, or -1.
  int64_t blockAt(int64_t ms) const;
  std::shared_ptr<const Block> loadAt(Span t) const;
  template <class Visit>
  void eachInSpan(Span from, Span to, Visit visit) const;

  recording::Header header_;
  std::string data_;
  std::vector<BlockRef> index_;
  Span duration_{};
  mutable std::mutex mu_;
  mutable std::map<size_t, std::shared_ptr<const Block>> cache_;
  mutable std::vector<bool> overCap_;  // blocks past the cap: never tried again
  mutable size_t inflations_ = 0;
  int64_t blockCap_ = kBlockCap;
};

// Milliseconds of a span (the remainder dropped) and back, saturating.
int64_t Millis(Span span);
Span FromMillis(int64_t ms);

}  // namespace tarvik::recording
