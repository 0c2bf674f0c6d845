/*
 * Pins the default shape's answers, the timing arithmetic, the footsteps lookup and the exact text
 * of Check's failures. The tests start from the default shape or a copy of it and change just the
 * fields they are about, so a failure can be traced to those fields.
 */
#include "model/grid/shape.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tarvik::grid {
namespace {

// Returns a copy, as DefaultShape hands out one const object shared by all tests.
Shape valid() { return DefaultShape(); }

TEST(Shape, DefaultQueries) {
  const Shape& shape = DefaultShape();
  EXPECT_TRUE(shape.Check());
  EXPECT_DOUBLE_EQ(shape.WalkPace(), 0.144);
  EXPECT_NEAR(shape.StepMillis(), 222.22, 0.01);
  EXPECT_EQ(shape.SpeechMillis(40, false), 16666);
  // SpellMs is 0 in the default, so a spell falls through to the same fixed time.
  EXPECT_EQ(shape.SpeechMillis(0, true), 16666);
  EXPECT_EQ(shape.EffectPlays(0), 1);
  EXPECT_EQ(shape.EffectPlays(3), 3);
  EXPECT_FALSE(shape.StepSounds(5));
}

TEST(Shape, Timings) {
  Shape shape = valid();
  shape.Speech = {.BaseMs = 1000, .PerLetterMs = 50};
  // 1000 + 10 * 50 = 1500. The spell flag changes nothing until SpellMs is set.
  EXPECT_EQ(shape.SpeechMillis(10, false), 1500);
  EXPECT_EQ(shape.SpeechMillis(10, true), 1500);
  shape.Speech.SpellMs = 2000;
  EXPECT_EQ(shape.SpeechMillis(10, true), 2000);
  shape.Effects.LoopsRepeat = true;
  EXPECT_EQ(shape.EffectPlays(0), 1);
  EXPECT_EQ(shape.EffectPlays(3), 4);
  EXPECT_EQ(shape.EffectPlays(INT64_MAX), INT64_MAX);
  EXPECT_EQ(shape.HeadDrop(16), 0);
  shape.Heads.TallDrop = 4;
  EXPECT_EQ(shape.HeadDrop(20), 4);
}

TEST(Shape, FirstMatchingFootstepsEntryWins) {
  Shape shape = valid();
  // Sheet 15 lies in both 10 to 20 and 15 to 30, so the order decides; 25 lies in the second entry
  // alone. Sheet 0 equals both ends of the {0, 0} span, and the First > 0 rule is what turns it
  // away.
  shape.Steps = {{{{0, 0}, {10, 20}}, {1, 2}}, {{{15, 30}}, {3, 4}}};
  EXPECT_EQ(shape.StepSounds(15), (StepSoundPair{1, 2}));
  EXPECT_EQ(shape.StepSounds(25), (StepSoundPair{3, 4}));
  EXPECT_FALSE(shape.StepSounds(0)) << "an unset span holds nothing";
}

TEST(Shape, ChecksInOrder) {
  struct Case {
    const char* name;
    void (*change)(Shape&);
    const char* want;  // empty: passes
  };
  // Limits are tried from both sides where it matters: 49 passes and 51 fails, 60000 passes and
  // 60001 fails. The last case breaks two rules, and the speech message is wanted because Check
  // reaches speech before the alpha.
  const Case cases[] = {
      {"even height", [](Shape& s) { s.View = {17, 14}; }, "view 17x14: want odd sizes from 3 to half a map"},
      {"tiny view", [](Shape& s) { s.View = {1, 1}; }, "view 1x1: want odd sizes from 3 to half a map"},
      {"wide view", [](Shape& s) { s.View = {51, 13}; }, "view 51x13: want odd sizes from 3 to half a map"},
      {"smallest view", [](Shape& s) { s.View = {3, 3}; }, ""},
      {"largest view", [](Shape& s) { s.View = {49, 49}; }, ""},
      {"no layers", [](Shape& s) { s.Layers.clear(); }, "0 layers: want 1 to 6"},
      {"seven layers", [](Shape& s) { s.Layers.resize(7, {"roof"}); }, "7 layers: want 1 to 6"},
      {"bad pass", [](Shape& s) { s.Layers[2].Pass = "sky"; },
       "layers[2].pass \"sky\": want ground, objects or roof"},
      {"negative speech", [](Shape& s) { s.Speech.BaseMs = -1; }, "speech: -1 ms, want 0 to 60000"},
      {"long speech", [](Shape& s) { s.Speech.SpellMs = 60001; }, "speech: 60001 ms, want 0 to 60000"},
      {"longest speech", [](Shape& s) { s.Speech.PerLetterMs = 60000; }, ""},
      {"fast walk", [](Shape& s) { s.Walk.PixelsPerMs = 2.5; },
       "walk.pixels_per_ms 2.5: want 0 (the default) up to 2"},
      {"NaN walk", [](Shape& s) { s.Walk.PixelsPerMs = NAN; },
       "walk.pixels_per_ms NaN: want 0 (the default) up to 2"},
      {"no sheets", [](Shape& s) { s.Steps = {{{}, {1, 2}}}; },
       "footsteps[0]: want some sheets and two sounds"},
      {"one sound", [](Shape& s) { s.Steps = {{{{1, 2}}, {1, 2}}, {{{1, 2}}, {1, 0}}}; },
       "footsteps[1]: want some sheets and two sounds"},
      {"NaN animation", [](Shape& s) { s.Walk.Animation = NAN; },
       "walk.animation NaN: want 0 (full speed) up to 4"},
      {"alpha", [](Shape& s) { s.Self.HiddenAlpha = 256; }, "self.hidden_alpha 256: want 0 to 255"},
      {"water", [](Shape& s) { s.MoreWater = {{5, 9}, {9, 5}}; },
       "water 9 to 5: the last is before the first"},
      {"two faults", [](Shape& s) { s.Self.HiddenAlpha = -1, s.Speech.BaseMs = -1; },
       "speech: -1 ms, want 0 to 60000"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one change does not leak into the next.
    Shape shape = valid();
    c.change(shape);
    const auto checked = shape.Check();
    if (*c.want == 0) {
      // The streamed text is evaluated only when the expectation fails, which is when there is an
      // error to read.
      EXPECT_TRUE(checked) << c.name << ": " << checked.error().Text();
    } else {
      // An assertion, not an expectation: the next line reads the error, which a passed check does
      // not have.
      ASSERT_FALSE(checked) << c.name;
      EXPECT_EQ(checked.error().Text(), c.want) << c.name;
    }
  }
}

}  // namespace
}  // namespace tarvik::grid
