// The console: the last 100 text lines the player reads, each with its tone, and a count of every
// line ever written so that readers can tell how many are new.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace tarvik::clientcore {

// The colour class of a console line.
enum class Tone : uint8_t {
  Info = 0,
  Talk = 1,
  Fight = 2,
  Warning = 3,
  Poison = 4,
  Yell = 5,
  Whisper = 6,
  Dead = 7,
  Guild = 8,
  Party = 9,
  Server = 10,
  Script = 11,  // lines the client scripts write
  Studio = 12,  // lines of the studio
};

struct Line {
  clientcore::Tone Tone = Tone::Info;
  std::string Text;
  friend bool operator==(const Line&, const Line&) = default;
};

inline constexpr size_t kConsoleLines = 100;

class Console {
 public:
  void Write(Tone tone, std::string text);
  const std::deque<Line>& Lines() const { return lines_; }
  // Lines ever written; never decreases.
  uint64_t Logged() const { return logged_; }
  // Sets the lines aside and leaves the console empty, or puts set-aside lines back; neither
  // changes Logged.
  std::deque<Line> TakeLines() { return std::exchange(lines_, {}); }
  void PutLines(std::deque<Line> lines) { lines_ = std::move(lines); }
  // A speaker whose plain talk stays out of the console.
  std::string QuietTalk;

 private:
  std::deque<Line> lines_;
  uint64_t logged_ = 0;
};

}  // namespace tarvik::clientcore
