// Tweens: properties of one instance moved from their values when play starts towards goals
// over a fixed time, shaped by an easing curve, advanced once a frame on the runtime's clock.
// A Tween instance carries its state in its host data and lives outside the model's index;
// the list of played tweens holds the Tween instances, which hold their targets.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "scripting/dm/class.h"
#include "scripting/dm/data_model.h"
#include "scripting/dm/instance.h"
#include "scripting/dm/value.h"

namespace tarvik::dm {

class TweenState {
 public:
  InstanceRef Target;
  std::vector<const Prop*> Props;
  std::vector<Value> From, To;
  double Time = 0, Delay = 0;
  std::string_view Style, Direction;
  bool Active = false;  // playing or in its delay
  double Start = -1;    // clock time at which the movement starts (after the delay)
  double Elapsed = 0;   // seconds of movement done when paused
  // Seconds of movement already done when the movement starts: a resumed tween waits its full
  // delay and then goes on from where it was paused. Counting the progress into Start instead
  // would move it during that delay, from less progress than it had.
  double Offset = 0;
};

// One goal of TweenService:Create: the key as text and the value as the runtime converted it.
struct Goal {
  std::string Key;
  Value Target;
};

class Tweens {
 public:
  // A Tween instance for the target, or the first goal's failure: "%s is not a property of %s",
  // "%s can't be tweened", or the value's conversion error. The runtime puts
  // "TweenService:Create: " in front. A NaN or negative time or delay counts as 0.
  static Result<InstanceRef> Create(DataModel& dm, const InstanceRef& target, const TweenInfo& info,
                                    std::span<const Goal> goals);
  // The state a Tween instance carries, or null for any other instance.
  static TweenState* StateOf(Instance& tween);

  void Play(Instance& tween, double clock);
  void Pause(Instance& tween, double clock) { stop(tween, "Paused", clock); }
  void Cancel(Instance& tween, double clock) { stop(tween, "Cancelled", clock); }
  // One frame of every played tween.
  void Step(double clock);
  size_t Listed() const { return list_.size(); }
  void Close() { list_.clear(); }

 private:
  void stop(Instance& tween, std::string_view state, double clock);
  std::vector<InstanceRef> list_;  // Tween instances in the order of their first Play
};

}  // namespace tarvik::dm
