/*
 * Checks how animations step through frames and how animation and particle tables pass through
 * JSON. The JSON tests decode input with mixed key case and missing values, then compare the
 * written text to see which fields are left out.
 */
#include "model/content/anim.h"

#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "model/particles/system.h"

namespace tarvik::content {
namespace {

TEST(Graphic, FramesAdvanceEverySpeedSteps) {
  const Graphic still{.Sheet = 1};
  EXPECT_EQ(still.FrameAt(7), 0);
  const Graphic walk{.Frames = {11, 12, 13}, .Speed = 2};
  // Three frames at speed 2 loop every 6 steps: 5 / 2 = 2 shows 13, and 6 / 2 = 3 wraps to 11. The
  // negative counter is held at 0.
  const std::pair<int64_t, int64_t> shown[] = {{-5, 11}, {0, 11}, {1, 11}, {2, 12}, {5, 13}, {6, 11}};
  for (const auto& [t, frame] : shown) EXPECT_EQ(walk.FrameAt(t), frame) << t;
  const Graphic fast{.Frames = {1, 2}, .Speed = 0};  // a speed of 0 or below counts as 1
  EXPECT_EQ(fast.FrameAt(3), 2);
}

TEST(Anim, ReadsLenientlyAndDirectionalsPadWithZero) {
  const auto anim = json::Decode<Anim>(R"({"Bodies": [{"walk": [1, 2], "HEADX": 4}], "unknown": 1,
                                           "fxs": [{"graphic": 9, "opacity": 0.5, "additive": true}]})");
  ASSERT_TRUE(anim) << anim.error().Text();
  EXPECT_EQ(anim->Bodies.at(0).Walk, (Directional{1, 2, 0, 0}));
  EXPECT_EQ(anim->Bodies.at(0).HeadX, 4);
  EXPECT_FLOAT_EQ(anim->FXs.at(0).Opacity, 0.5f);
  // The zero offsets are left out.
  EXPECT_EQ(json::Encode(anim->FXs.at(0), json::kContent).value(),
            "{\n \"graphic\": 9,\n \"additive\": true,\n \"opacity\": 0.5\n}");
}

TEST(ParticleSystemJson, KeysAsWrittenAndTheirOmissions) {
  // The JSON key "2" becomes the integer 2 in the map.
  const auto systems = json::Decode<std::map<int64_t, particles::ParticleSystem>>(
      R"({"2": {"particles": 4, "graphics": [7, 8], "x1": -3, "LIFE": {"max": 9}, "Speed": 0.5, "Tints": [1]}})");
  ASSERT_TRUE(systems) << systems.error().Text();
  const particles::ParticleSystem& sys = systems->at(2);
  EXPECT_EQ(sys.X1, -3) << "key case is not significant";
  EXPECT_EQ(sys.Life, (world::Range{0, 9}));
  EXPECT_EQ(sys.Tints, (std::array<uint32_t, 4>{1, 0, 0, 0}));

  const std::string written = json::Encode(particles::ParticleSystem{.Particles = 1}, json::kContent).value();
  EXPECT_TRUE(written.starts_with("{\n \"particles\": 1,\n \"graphics\": [],\n \"X1\": 0,")) << written;
  // An all-zero Life is still written, as an empty object, and LifeCounter as 0, while an unset
  // name or Resize leaves no key.
  EXPECT_NE(written.find("\"Life\": {},"), std::string::npos);
  EXPECT_NE(written.find("\"LifeCounter\": 0,"), std::string::npos);
  EXPECT_EQ(written.find("name"), std::string::npos);
  EXPECT_EQ(written.find("Resize"), std::string::npos);
  EXPECT_EQ(json::Decode<particles::ParticleSystem>(written).value().Particles, 1);
}

}  // namespace
}  // namespace tarvik::content
