// The recordings of bot games that the sample world ships with: the format's writer, and a small
// simulation of bots walking the sample maps to their training grounds, hunting there and noting
// their minds, picks, the board of the grounds and the ranking by level band. The program itself
// only reads recordings; this is the outside tool's side, for tests, benchmarks and `make assets`.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "model/grid/grid.h"
#include "wire/protocol/codec.h"
#include "wire/protocol/world.h"

namespace tarvik::sample {

struct RecordedFrame {
  uint32_t ID = 0;
  std::string Name;
  std::vector<std::string> Msgs;  // encoded messages, the first EnterWorld
};

struct RecordedEvent {
  int64_t At = 0;  // ms; never before the previous event of the block
  std::string Msg;
  std::vector<uint64_t> Items;  // recipient id << 1, | 1 for a watcher; 0 for a note line
};

// Writes the magic, the header, blocks of raw deflate and the end record. Equal messages of a
// block are stored once in its table.
class RecordingWriter {
 public:
  explicit RecordingWriter(std::string_view header);
  Result<void> Block(int64_t start, int64_t end, const std::vector<RecordedFrame>& frames,
                     const std::vector<RecordedEvent>& events);
  std::string Finish(int64_t duration);
  size_t Size() const { return out_.size(); }

 private:
  std::string out_;
};

// One map the bots walk.
struct Field {
  int64_t Map = 0;
  std::string Name;
  int64_t Music = 0;
  const grid::Grid* Tiles = nullptr;
};

struct BotsPlan {
  std::vector<Field> Maps;
  std::vector<protocol::Look> Looks;  // taken in turn
  int64_t Bots = 12;
  int64_t Millis = 5 * 60 * 1000;
  int64_t BlockMillis = 30'000;
  int64_t StepMillis = 250;  // a bot takes at most one step this often
  int64_t ViewX = 10;        // a character sees others this many tiles across and down
  int64_t ViewY = 8;
  uint64_t Seed = 1;
  std::string Base = "ferrow";
  std::string Hash;  // the content hash of the base's stack the game ran on
};

// A whole recording of the bots' game.
Result<std::string> RecordBots(const BotsPlan& plan);

struct World;
// The sample world's bots: every map, the people's looks in turn (no stack hash).
BotsPlan SamplePlan(const World& world);

// The encoded message, as a recording stores it.
std::string Wire(protocol::MessageRef message);

}  // namespace tarvik::sample
