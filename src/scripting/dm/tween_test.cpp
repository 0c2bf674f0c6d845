/*
 * Tests the easing curves, interpolation and the life of a tween from checked goals to completion.
 * The fixture owns a model, one Frame target, a tween list and a clock moved by hand, so each
 * frame time is exact. Tweens made through its helper append the state name carried by their
 * Completed event to a shared log, which lets tests check both the outcome and the order of
 * events.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripting/dm/easing.h"
#include "scripting/dm/tween.h"

namespace tarvik::dm {
namespace {

TEST(Easing, ElevenCurves) {
  struct Row {
    std::string_view Style;
    double In, Out;  // at x = 0.5
  };
  // In and Out add up to 1 in every row, because Out mirrors In: Out(x) = 1 - In(1 - x), and 0.5
  // is its own mirror point.
  const Row rows[] = {
      {"Linear", 0.5, 0.5},
      {"Sine", 1 - std::cos(std::numbers::pi / 4), std::cos(std::numbers::pi / 4)},
      {"Back", -0.0876975, 1.0876975},
      {"Quad", 0.25, 0.75},
      {"Cubic", 0.125, 0.875},
      {"Quart", 0.0625, 0.9375},
      {"Quint", 0.03125, 0.96875},
      {"Exponential", 0.03125, 0.96875},
      {"Circular", 1 - std::sqrt(0.75), std::sqrt(0.75)},
      {"Elastic", -0.015625, 1.015625},
      {"Bounce", 0.234375, 0.765625},
  };
  for (const Row& row : rows) {
    EXPECT_NEAR(Ease(row.Style, "In", 0.5), row.In, 1e-12) << row.Style;
    EXPECT_NEAR(Ease(row.Style, "Out", 0.5), row.Out, 1e-12) << row.Style;
    // InOut joins its two halves at the midpoint, so every style passes through 0.5 there.
    EXPECT_NEAR(Ease(row.Style, "InOut", 0.5), 0.5, 1e-15) << row.Style;
    for (std::string_view direction : {"In", "Out", "InOut"}) {
      EXPECT_NEAR(Ease(row.Style, direction, 0), 0, 1e-12) << row.Style << direction;
      EXPECT_NEAR(Ease(row.Style, direction, 1), 1, 1e-12) << row.Style << direction;
    }
  }
  EXPECT_EQ(EaseIn("Nope", 0.5), 0.25);            // an unknown style eases as Quad
  EXPECT_EQ(Ease("Quad", "Sideways", 0.5), 0.75);  // an unknown direction is Out
  // Exact comparison: the ends must be precisely 0 and 1, with no rounding left from the curve.
  EXPECT_EQ(EaseIn("Elastic", 0), 0);
  EXPECT_EQ(EaseIn("Elastic", 1), 1);
  EXPECT_TRUE(std::isnan(Ease("Bounce", "InOut", std::nan(""))));  // NaN passes through, nothing crashes
}

TEST(Easing, Interpolation) {
  EXPECT_EQ(Lerp(0.0, 10.0, 0.25), Value(2.5));
  // Overshooting styles such as Back need values past the goal, so a factor of 2 gives 20.
  EXPECT_EQ(Lerp(0.0, 10.0, 2), Value(20.0));  // not clamped
  EXPECT_EQ(Lerp(Color3{0, 0, 0}, Color3{1, 1, 1}, 0.5), Value(Color3{0.5, 0.5, 0.5}));
  EXPECT_EQ(Lerp(Rect{{0, 0}, {10, 10}}, Rect{{10, 10}, {20, 20}}, 0.5), Value(Rect{{5, 5}, {15, 15}}));
  EXPECT_EQ(Lerp(UDim{0, 0}, UDim{1, 10}, 0.5), Value(UDim{0.5, 5}));
  EXPECT_EQ(Lerp(false, true, 0.99), Value(false));
  EXPECT_EQ(Lerp(false, true, 1), Value(true));
  // Strings have nothing in between, so the goal is returned even at factor 0; an empty start
  // behaves the same below.
  EXPECT_EQ(Lerp(std::string("a"), std::string("b"), 0), Value(std::string("b")));
  EXPECT_EQ(Lerp(Nothing{}, 3.0, 0), Value(3.0));
}

// A frame target, a tween list and a clock that the test advances.
class TweenTest : public ::testing::Test {
 protected:
  // The default info is one second, Linear, In, with no delay, so progress equals the clock for a
  // tween played at 0.
  InstanceRef Make(std::vector<Goal> goals, TweenInfo info = {1, 0, 0, 0}) {
    auto tween = Tweens::Create(dm, target, info, goals);
    EXPECT_TRUE(tween) << tween.error().Text();
    (*tween)->Event("Completed")->Connect([this](std::span<const Value> args) {
      log.push_back(std::string(std::get<EnumItem>(args[0]).Name()));
    });
    return *tween;
  }
  std::string State(const InstanceRef& tween) {
    return std::string(std::get<EnumItem>(tween->ValueOf("PlaybackState")).Name());
  }
  double Number(std::string_view member) { return std::get<double>(target->ValueOf(member)); }
  // Storing the time first means that a later Play or Pause given the clock acts at the time of
  // the latest frame.
  void StepTo(double t) {
    clock = t;
    tweens.Step(clock);
  }
  // Must stay above target, whose initializer uses it; members are built in declaration order and
  // destroyed in reverse.
  DataModel dm;
  InstanceRef target = dm.Make("Frame", "f", dm.Root());
  Tweens tweens;
  double clock = 0;
  std::vector<std::string> log;
};

TEST_F(TweenTest, GoalsAreChecked) {
  const auto fail = [&](std::string key, Value value) {
    const std::vector<Goal> goals{{std::move(key), std::move(value)}};
    return Tweens::Create(dm, target, {}, goals).error().Text();
  };
  EXPECT_EQ(fail("Nope", 1.0), "Nope is not a property of Frame");
  EXPECT_EQ(fail("Name", std::string("x")), "Name is not a property of Frame");
  // The enum item converts without error, so it is the kind check that refuses it.
  EXPECT_EQ(fail("AutomaticSize", MustItem("AutomaticSize", "X")), "AutomaticSize can't be tweened");
  EXPECT_EQ(fail("Size", 1.0), "invalid value for Size (UDim2 expected, got number)");
  // Counted before the tween is made, to show that Create takes it out of the model again.
  const size_t live = dm.LiveCount();
  const InstanceRef tween = Make({{"BackgroundTransparency", 1.0}});
  EXPECT_EQ(dm.LiveCount(), live);  // outside the index
  EXPECT_EQ(tween->Name(), "Tween");
  EXPECT_EQ(State(tween), "Begin");
  tweens.Play(*target, 0);  // not a tween: nothing
}

TEST_F(TweenTest, ZeroTimeAndZeroDelay) {
  const InstanceRef instant = Make({{"BackgroundTransparency", 1.0}}, {0, 0, 0, 0});
  tweens.Play(*instant, clock);
  EXPECT_EQ(State(instant), "Playing");
  // Start equals the clock, which counts as started, and a time of 0 gives p = 1 without a
  // division.
  StepTo(0);
  EXPECT_EQ(Number("BackgroundTransparency"), 1);
  EXPECT_EQ(State(instant), "Completed");
  EXPECT_EQ(tweens.Listed(), 0u);
  const InstanceRef slow = Make({{"BackgroundTransparency", 0.0}}, {10, 0, 0, 0});
  tweens.Play(*slow, clock);
  StepTo(0);
  EXPECT_EQ(Number("BackgroundTransparency"), 1);  // written at p = 0: the start value
  EXPECT_EQ(log, std::vector<std::string>{"Completed"});
}

TEST_F(TweenTest, PauseKeepsProgressAndResumeWaitsTheDelayAgain) {
  const InstanceRef tween = Make({{"BackgroundTransparency", 1.0}}, {10, 0, 0, 2});  // Linear In, delay 2
  // Start becomes 0 + 2, so the step at 1 skips this tween and the step at 2 begins it with p = 0.
  tweens.Play(*tween, clock);
  EXPECT_EQ(State(tween), "Delayed");
  StepTo(1);
  EXPECT_EQ(Number("BackgroundTransparency"), 0);
  StepTo(2);
  EXPECT_EQ(State(tween), "Playing");
  StepTo(6);  // 40 %
  EXPECT_DOUBLE_EQ(Number("BackgroundTransparency"), 0.4);
  // Stores 6 - 2 = 4 seconds of movement in Elapsed.
  tweens.Pause(*tween, clock);
  EXPECT_EQ(State(tween), "Paused");
  tweens.Cancel(*tween, clock);  // cancelling a paused tween: nothing
  EXPECT_EQ(State(tween), "Paused");
  EXPECT_TRUE(log.empty());
  StepTo(7);
  // Played at 7, the movement would start at 9 from the current value 0.4, with 4 seconds as its
  // offset.
  tweens.Play(*tween, clock);  // resumes from 0.4 towards 1 at 40 %, after the delay
  EXPECT_EQ(State(tween), "Delayed");
  StepTo(8.5);
  EXPECT_DOUBLE_EQ(Number("BackgroundTransparency"), 0.4);  // nothing moves during the delay
  EXPECT_EQ(State(tween), "Delayed");
  tweens.Pause(*tween, clock);  // paused in the delay: keeps the 40 % from before
  // Start moves to 8.5 + 2 = 10.5, which is why the step at 10.4 still changes nothing.
  tweens.Play(*tween, clock);
  StepTo(10.4);
  EXPECT_DOUBLE_EQ(Number("BackgroundTransparency"), 0.4);
  StepTo(10.5);  // the delay is over: on at 40 % of the curve
  EXPECT_DOUBLE_EQ(Number("BackgroundTransparency"), 0.4 + 0.6 * 0.4);
  EXPECT_EQ(State(tween), "Playing");
  // Six seconds after 10.5 plus the 4 kept make 10, the full time, so p reaches 1.
  StepTo(16.5);
  EXPECT_DOUBLE_EQ(Number("BackgroundTransparency"), 1);
  EXPECT_EQ(State(tween), "Completed");
  EXPECT_EQ(log, std::vector<std::string>{"Completed"});
}

TEST_F(TweenTest, OverlapCancelsTheEarlierTween) {
  // The delay of 5 keeps this tween waiting when the second is played: a delayed tween is active
  // and can be cancelled too.
  const InstanceRef first = Make({{"BackgroundTransparency", 1.0}}, {10, 0, 0, 5});
  const InstanceRef side = Make({{"Rotation", 90.0}});
  const InstanceRef second = Make({{"BackgroundTransparency", 0.5}, {"ZIndex", 3.0}});
  tweens.Play(*first, clock);
  tweens.Play(*side, clock);
  first->Event("Completed")->Connect([&](std::span<const Value>) {
    EXPECT_EQ(State(second), "Begin");  // fires before the second captures its start
  });
  tweens.Play(*second, clock);
  EXPECT_EQ(State(first), "Cancelled");
  EXPECT_EQ(State(side), "Playing");  // no common property: runs side by side
  EXPECT_EQ(log, std::vector<std::string>{"Cancelled"});
  StepTo(0.5);
  EXPECT_DOUBLE_EQ(Number("ZIndex"), 2);  // integers move through fractions
  StepTo(1);
  EXPECT_EQ(Number("Rotation"), 90);
  EXPECT_EQ(Number("BackgroundTransparency"), 0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"Cancelled", "Completed", "Completed"}));
}

TEST_F(TweenTest, BooleansSwitchWhenTheCurveReachesOne) {
  const double back = 2, out = 1;  // EasingStyle.Back, EasingDirection.Out overshoots before the end
  const InstanceRef tween = Make({{"Visible", false}}, {1, back, out, 0});
  tweens.Play(*tween, clock);
  // Back Out gives about 0.706 here, still below 1, so the boolean keeps its start value.
  StepTo(0.2);
  EXPECT_EQ(target->ValueOf("Visible"), Value(true));
  StepTo(0.5);
  EXPECT_EQ(target->ValueOf("Visible"), Value(false));  // Ease = 1.0877
  StepTo(1);
  EXPECT_EQ(target->ValueOf("Visible"), Value(false));
}

TEST_F(TweenTest, DestroyedTargetsAndTweens) {
  const InstanceRef delayed = Make({{"Rotation", 1.0}}, {1, 0, 0, 5});
  const InstanceRef running = Make({{"BackgroundTransparency", 1.0}});
  tweens.Play(*delayed, clock);
  tweens.Play(*running, clock);
  target->Destroy();
  // The delayed tween starts at 5, so Step skips it before looking at its target; the clean-up at
  // the end then removes it without an event.
  StepTo(0.5);
  EXPECT_EQ(State(running), "Completed");  // found destroyed after its delay
  EXPECT_EQ(State(delayed), "Delayed");    // dropped silently
  EXPECT_EQ(log, std::vector<std::string>{"Completed"});
  EXPECT_EQ(tweens.Listed(), 0u);
  EXPECT_EQ(Number("BackgroundTransparency"), 0);
}

TEST_F(TweenTest, HostileSettings) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const InstanceRef nan = Make({{"Rotation", kNaN}}, {kNaN, kNaN, kNaN, kNaN});
  tweens.Play(*nan, clock);
  EXPECT_EQ(State(nan), "Playing");  // NaN time and delay count as 0
  // With the time taken as 0 the tween ends in this one step and writes its NaN goal as it is.
  StepTo(0);
  EXPECT_EQ(State(nan), "Completed");
  EXPECT_TRUE(std::isnan(Number("Rotation")));
  const InstanceRef huge = Make({{"ZIndex", 1e300}}, {1e300, 1e300, -1e300, -5});
  tweens.Play(*huge, clock);
  // Progress is 1 / 1e300, practically 0, so the tween goes on playing.
  StepTo(1);
  EXPECT_EQ(State(huge), "Playing");
  EXPECT_TRUE(std::isfinite(Number("ZIndex")));
  // A handler that replays, pauses and cancels during the step.
  const InstanceRef again = Make({{"BackgroundTransparency", 1.0}}, {0, 0, 0, 0});
  again->Event("Completed")->Connect([&](std::span<const Value>) {
    // Runs inside Step's completion loop and stops another listed tween; in later rounds that
    // tween is inactive and the call does nothing.
    tweens.Cancel(*huge, clock);
    // The log size bounds the replays, so the list can empty within the ten frames.
    if (log.size() < 3) tweens.Play(*again, clock);
  });
  tweens.Play(*again, clock);
  for (int frame = 0; frame < 10; ++frame) StepTo(clock + 0.1);
  EXPECT_EQ(State(huge), "Cancelled");
  EXPECT_EQ(tweens.Listed(), 0u);
}

}  // namespace
}  // namespace tarvik::dm
