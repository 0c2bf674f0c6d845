// The kit's pure rules: shortening, wrapping, realms, initials, the glow sprite and the
// backdrop's random numbers.
#include "ui/launcherkit/kit.h"

#include <gtest/gtest.h>

#include "foundation/text/utf8.h"
#include "ui/launcherkit/scenery.h"

namespace tarvik::launcherkit {
namespace {

class KitText : public ::testing::Test {
 protected:
  void SetUp() override {
    auto faces = font::LoadBuiltin();
    ASSERT_TRUE(faces.has_value());
    kit_.emplace(*faces);
  }
  std::optional<Kit> kit_;
};

TEST_F(KitText, FitKeepsWhatFitsAndShortensByCharacters) {
  EXPECT_EQ(kit_->Fit("Lira", Type::Text, 13, 400, 500), "Lira");
  EXPECT_EQ(kit_->Fit("Lira", Type::Text, 13, 400, 1), "…");
  const std::string cut = kit_->Fit("ÁÉÍÓÚ ÁÉÍÓÚ ÁÉÍÓÚ", Type::Text, 13, 400, 60);
  EXPECT_TRUE(cut.ends_with("…"));
  EXPECT_LE(kit_->Measure(cut, Type::Text, 13, 400), 60);
  EXPECT_TRUE(text::IsValidUtf8(cut));  // never half a character
}

TEST(KitWrap, WordsLinesAndBlanks) {
  const auto width = [](std::string_view s) { return 10.0 * double(s.size()); };
  EXPECT_EQ(WrapWords("a b", 5, width), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(WrapWords("larguísima", 5, width), (std::vector<std::string>{"larguísima"}));
  EXPECT_EQ(WrapWords("uno\ndos  tres", 80, width), (std::vector<std::string>{"uno dos", "tres"}));
  EXPECT_TRUE(WrapWords(" \n\t ", 80, width).empty());
}

TEST(KitRealms, PrefixesDefaultAndInitials) {
  EXPECT_EQ(RealmOf("quessel-public@2").Name, "Quessel");
  const Realm other = RealmOf("villa-nueva@1");
  EXPECT_EQ(other.Name, "villa-nueva@1");
  EXPECT_EQ(other.Monogram, "VN");
  EXPECT_EQ(other.Description, "Un servidor de la comunidad.");
  EXPECT_EQ(Initials("ñandú_rojo"), "ÑR");
  EXPECT_EQ(Initials("solo"), "S");
  EXPECT_EQ(Initials("-_. @"), "");
}

TEST(KitColours, FadeAndMix) {
  EXPECT_EQ(Fade(kGold, 0.5), (Color{120, 100, 53, 127}));
  EXPECT_EQ(Fade(kGold, 2), kGold);
  EXPECT_EQ(Mix({0, 0, 0, 255}, {200, 100, 50, 255}, 0.5), (Color{100, 50, 25, 255}));
}

TEST(KitGlow, CentreNearlyWhiteCornersClear) {
  const image::Picture p = GlowPixels();
  EXPECT_GE(p.At(64, 64).A, 250);
  EXPECT_EQ(p.At(0, 0), (Color{0, 0, 0, 0}));
  EXPECT_EQ(p.At(127, 127), (Color{0, 0, 0, 0}));
}

TEST(KitBackdrop, RandomNumbers) {
  EXPECT_NEAR(Rnd(0), 0.69161, 1e-9);
  EXPECT_NEAR(Rnd(1), 0.28643, 1e-9);
  EXPECT_NEAR(Rnd(50), 0.57726, 1e-9);
  for (int k = 0; k < 2000; ++k) {
    EXPECT_GE(Rnd(k), 0);
    EXPECT_LT(Rnd(k), 1);
  }
}

}  // namespace
}  // namespace tarvik::launcherkit
