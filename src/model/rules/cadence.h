// The cadence clock: the client's copy of the server's timing rules for the player's own
// fighting and using actions, so that the client never sends an action the server would refuse.
// Pure arithmetic on milliseconds from one origin; nothing is allocated once a clock is made.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/rules/intervals.h"

namespace tarvik::rules {

// The five paced actions.
enum class Act : uint8_t { Attack = 0, Spell = 1, Arrow = 2, UseByKey = 3, UseByClick = 4 };
inline constexpr size_t kActs = 5;

// A time at or below this has not happened.
inline constexpr int64_t kNever = -(int64_t{1} << 50);

struct Combo {
  Act After = Act::Attack;  // the partner that opens the combo
  int64_t Ms = 0;           // how soon after the partner; 0 or less: no combo
  int64_t Least = 0;        // how long after the act's own previous occurrence, as a combo
};

// A fixed grid of periods from the clock's epoch: after one of its acts, none of them again
// before the next grid line.
struct Window {
  int64_t Ms = 0;
  std::vector<Act> Acts;
};

struct Cadence {
  std::array<int64_t, kActs> Own{};
  std::array<std::array<int64_t, kActs>, kActs> After{};  // After[a][b]: from the last b to the next a
  std::array<Combo, kActs> Combos{};
  std::vector<Window> Windows;
  bool SharedArrows = false;  // a shot uses the attack's interval and time
};

Cadence CadenceOf(const Intervals& intervals);

class Clock {
 public:
  Clock(Cadence pace, int64_t epoch);

  // An act outside the five is never allowed, never due (the largest time) and never happened.

  // Whether the act may happen now; if so it is recorded.
  bool Try(Act act, int64_t now);
  // The earliest time the act may happen.
  int64_t Due(Act act) const { return due(act).at; }
  bool Ready(Act act, int64_t now) const { return now >= Due(act); }
  struct LastTime {
    int64_t At = 0;
    bool Happened = false;
  };
  // When the act (for a shared shot, the attack) last happened.
  LastTime Last(Act act) const;

 private:
  struct DueTimes {
    int64_t at;
    int64_t combo;  // the combo time, or the largest time when no combo applies
  };
  DueTimes due(Act act) const;
  size_t clockOf(Act act) const;
  size_t clockOf(size_t act) const { return clockOf(static_cast<Act>(act)); }

  Cadence pace_;
  int64_t epoch_;
  std::array<int64_t, kActs> last_;
  std::array<int64_t, kActs> combo_;
  std::vector<int64_t> opens_;  // by window
};

// The same questions of a clock that may not exist yet (before the server sent its pace): with
// no clock every act may happen, is due at kNever, and has never happened.
bool Try(Clock* clock, Act act, int64_t now);
int64_t Due(const Clock* clock, Act act);
bool Ready(const Clock* clock, Act act, int64_t now);
Clock::LastTime Last(const Clock* clock, Act act);

}  // namespace tarvik::rules
