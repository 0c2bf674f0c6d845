/*
 * Runs property tweens: checks goals, then moves the target's values from a captured start towards
 * them, frame by frame. Create resolves and converts the goals into a state carried by a Tween
 * instance; Play captures start values and lists the tween; Step eases, writes and completes.
 * Play, stop and Step share the list and each state's Active, Start, Offset and Elapsed. Events
 * can run handlers that call back in, so the loops that fire them walk copies of the list.
 */
#include "scripting/dm/tween.h"

#include <algorithm>
#include <cmath>

#include "scripting/dm/coerce.h"
#include "scripting/dm/easing.h"

namespace tarvik::dm {
namespace {

// A range test on the enumerators: it relies on the order of Kind, so a kind inserted between
// Number and Rect becomes tweenable.
bool tweenable(Kind kind) { return kind >= Kind::Number && kind <= Kind::Rect; }

// A script's NaN or negative seconds would make the tween look stopped while it plays.
double seconds(double value) { return value > 0 ? value : 0; }

void setState(Instance& tween, std::string_view item) {
  tween.SetEngine("PlaybackState", MustItem("PlaybackState", item));
}

bool sharesProp(const TweenState& a, const TweenState& b) {
  for (const Prop* prop : a.Props) {
    if (std::find(b.Props.begin(), b.Props.end(), prop) != b.Props.end()) return true;
  }
  return false;
}

}  // namespace

Result<InstanceRef> Tweens::Create(DataModel& dm, const InstanceRef& target, const TweenInfo& info,
                                   std::span<const Goal> goals) {
  auto state = std::make_shared<TweenState>();
  state->Target = target;
  state->Time = seconds(info.Time);
  state->Delay = seconds(info.Delay);
  state->Style = info.StyleItem().Name();
  state->Direction = info.DirectionItem().Name();
  for (const Goal& goal : goals) {
    const Prop* prop = target->GetClass().FindProp(goal.Key);
    if (!prop) return Fail("{} is not a property of {}", goal.Key, target->ClassName());
    // Conversion comes before the kind check, so a badly typed value reports its conversion error
    // even for a property that can't be tweened.
    TRY(Value to, Coerce(*prop, goal.Target));
    if (!tweenable(prop->Kind)) return Fail("{} can't be tweened", goal.Key);
    state->Props.push_back(prop);
    state->To.push_back(std::move(to));
  }
  InstanceRef tween = dm.Make("Tween", "Tween");
  dm.Forget(*tween);
  tween->Data = std::move(state);
  return tween;
}

TweenState* Tweens::StateOf(Instance& tween) {
  auto* state = std::get_if<std::shared_ptr<TweenState>>(&tween.Data);
  return state ? state->get() : nullptr;
}

void Tweens::Play(Instance& tween, double clock) {
  TweenState* state = StateOf(tween);
  if (!state || state->Active) return;
  // Another tween of the same target moving a common property stops, and says so, first.
  for (const InstanceRef& other : std::vector<InstanceRef>(list_)) {
    TweenState* rival = StateOf(*other);
    if (other.get() == &tween || !rival || !rival->Active) continue;
    if (rival->Target == state->Target && sharesProp(*state, *rival)) Cancel(*other, clock);
  }
  // Start values are read after the rivals' Completed handlers have run, so a handler's change to
  // the target is included.
  state->From.clear();
  for (const Prop* prop : state->Props) state->From.push_back(state->Target->Read(*prop));
  const InstanceRef self = tween.shared_from_this();
  // A tween paused and replayed between two steps is still listed; a second entry would advance it
  // twice a frame.
  if (std::find(list_.begin(), list_.end(), self) == list_.end()) list_.push_back(self);
  state->Start = clock + state->Delay;
  state->Offset = state->Elapsed;
  state->Elapsed = 0;
  state->Active = true;
  setState(tween, state->Delay > 0 ? "Delayed" : "Playing");
}

void Tweens::stop(Instance& tween, std::string_view item, double clock) {
  TweenState* state = StateOf(tween);
  if (!state || !state->Active) return;
  // Paused at 6 with Start 2 and Offset 0, Elapsed is 4; paused during the delay, the max adds 0
  // and earlier progress survives.
  if (item == "Paused") state->Elapsed = state->Offset + std::max(clock - state->Start, 0.0);
  // Cleared before the event fires, so a handler may call Play again at once.
  state->Active = false;
  state->Start = -1;
  setState(tween, item);
  if (item == "Cancelled") {
    const Value arg = MustItem("PlaybackState", "Cancelled");
    tween.FireIf("Completed", {&arg, 1});
  }
}

void Tweens::Step(double clock) {
  const Prop* playback = nullptr;
  std::vector<InstanceRef> done;
  for (const InstanceRef& tween : std::vector<InstanceRef>(list_)) {
    TweenState* state = StateOf(*tween);
    if (!state || !state->Active || state->Start > clock) continue;
    // The state may be replaced by a handler below; hold it for this tween's turn.
    const auto hold = std::get<std::shared_ptr<TweenState>>(tween->Data);
    Instance& target = *state->Target;
    if (target.Destroyed()) {
      done.push_back(tween);
      continue;
    }
    const double p =
        state->Time > 0 ? std::min((clock - state->Start + state->Offset) / state->Time, 1.0) : 1.0;
    if (!playback) playback = tween->GetClass().FindProp("PlaybackState");
    if (tween->Read(*playback) == Value(MustItem("PlaybackState", "Delayed"))) setState(*tween, "Playing");
    const double e = Ease(state->Style, state->Direction, p);
    // SetProp may run a handler that replays this tween and refills From, hence the bound on both
    // sizes.
    for (size_t k = 0; k < state->Props.size() && k < state->From.size(); ++k) {
      if (!target.Destroyed()) (void)target.SetProp(*state->Props[k], Lerp(state->From[k], state->To[k], e));
    }
    if (p >= 1) done.push_back(tween);
  }
  const Value completed = MustItem("PlaybackState", "Completed");
  for (const InstanceRef& tween : done) {
    TweenState* state = StateOf(*tween);
    if (!state) continue;
    state->Active = false;
    state->Start = -1;
    setState(*tween, "Completed");
    tween->FireIf("Completed", {&completed, 1});
  }
  // Runs after the handlers, so a replayed tween is Active and stays, while paused ones leave
  // until the next Play.
  std::erase_if(list_, [](const InstanceRef& tween) {
    TweenState* state = StateOf(*tween);
    return !state || !state->Active || tween->Destroyed() || state->Target->Destroyed();
  });
}

}  // namespace tarvik::dm
