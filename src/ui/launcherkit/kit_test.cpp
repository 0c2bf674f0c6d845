// The kit's pure rules: shortening, wrapping, realms, initials, the glow sprite and the
// backdrop's random numbers; and the backdrop painted on the processor against the same scene
// drawn on the GPU.
#include "ui/launcherkit/kit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/text/utf8.h"
#include "game/render/pens.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "ui/launcherkit/scenery.h"

namespace tarvik::launcherkit {
namespace {

// Runs the text tests on a real Kit with the built-in typefaces. A Kit can't exist without its
// faces, so it sits in an optional that SetUp fills; if the faces fail to load, the fatal
// assertion there keeps the test body from running and reaching an empty optional.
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
  // Not even one letter and the ellipsis fit in a single pixel, so the ellipsis stands alone
  // although it is itself wider than the limit.
  EXPECT_EQ(kit_->Fit("Lira", Type::Text, 13, 400, 1), "…");
  // Each of these accented capitals takes two bytes in UTF-8, so a cut counted in bytes could fall
  // inside one.
  const std::string cut = kit_->Fit("ÁÉÍÓÚ ÁÉÍÓÚ ÁÉÍÓÚ", Type::Text, 13, 400, 60);
  EXPECT_TRUE(cut.ends_with("…"));
  EXPECT_LE(kit_->Measure(cut, Type::Text, 13, 400), 60);
  EXPECT_TRUE(text::IsValidUtf8(cut));  // never half a character
}

TEST(KitWrap, WordsLinesAndBlanks) {
  // Ten units a byte, not a character, which makes the expected breaks easy to work out without a
  // font.
  const auto width = [](std::string_view s) { return 10.0 * double(s.size()); };
  EXPECT_EQ(WrapWords("a b", 5, width), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(WrapWords("larguísima", 5, width), (std::vector<std::string>{"larguísima"}));
  // "uno dos" measures 70 and fits in 80; adding " tres" would make 120, so a new line starts. The
  // line break and the double blank both count as one gap.
  EXPECT_EQ(WrapWords("uno\ndos  tres", 80, width), (std::vector<std::string>{"uno dos", "tres"}));
  EXPECT_TRUE(WrapWords(" \n\t ", 80, width).empty());
}

TEST(KitRealms, PrefixesDefaultAndInitials) {
  EXPECT_EQ(RealmOf("quessel-public@2").Name, "Quessel");
  // The words are villa, nueva and 1; the monogram stops at two letters, so the digit is dropped.
  // No prefix in the table matches, hence the id itself as the name.
  const Realm other = RealmOf("villa-nueva@1");
  EXPECT_EQ(other.Name, "villa-nueva@1");
  EXPECT_EQ(other.Monogram, "VN");
  EXPECT_EQ(other.Description, "Un servidor de la comunidad.");
  EXPECT_EQ(Initials("ñandú_rojo"), "ÑR");
  EXPECT_EQ(Initials("solo"), "S");
  EXPECT_EQ(Initials("-_. @"), "");
}

TEST(KitColours, FadeAndMix) {
  // The halves are 120.5, 100.5, 53.5 and 127.5: truncation, not rounding, gives the expected
  // values.
  EXPECT_EQ(Fade(kGold, 0.5), (Color{120, 100, 53, 127}));
  EXPECT_EQ(Fade(kGold, 2), kGold);
  EXPECT_EQ(Mix({0, 0, 0, 255}, {200, 100, 50, 255}, 0.5), (Color{100, 50, 25, 255}));
}

TEST(KitGlow, CentreNearlyWhiteCornersClear) {
  const image::Picture p = GlowPixels();
  // The test takes the sprite as 128 texels a side, so no texel is centred exactly on the middle;
  // hence a floor of 250 instead of 255.
  EXPECT_GE(p.At(64, 64).A, 250);
  EXPECT_EQ(p.At(0, 0), (Color{0, 0, 0, 0}));
  EXPECT_EQ(p.At(127, 127), (Color{0, 0, 0, 0}));
}

TEST(KitBackdrop, RandomNumbers) {
  // Pinned values: the windows' flicker and the embers' paths are drawn from this sequence, so
  // changing the hash would change the whole animated scene.
  EXPECT_NEAR(Rnd(0), 0.69161, 1e-9);
  EXPECT_NEAR(Rnd(1), 0.28643, 1e-9);
  EXPECT_NEAR(Rnd(50), 0.57726, 1e-9);
  // The backdrop asks for keys up to 625 (the embers' colours), well inside this range.
  for (int k = 0; k < 2000; ++k) {
    EXPECT_GE(Rnd(k), 0);
    EXPECT_LT(Rnd(k), 1);
  }
}

// The scene of the backdrop's still picture drawn with the GPU's pens: a fill for each row or
// column of the shading, the kit's glow sprite, paths for the shapes.
void drawSceneOnGpu(const Kit& kit, const render::Canvas& c) {
  // Shapes are given in a 960 by 560 design space and stretched to the logical 1024 by 600. The
  // points, colours and painting order repeat those of PaintHero, so a change to the scene has to
  // be made in both.
  constexpr double sx = 1024.0 / 960, sy = 600.0 / 560;
  const auto poly = [&](Color colour, std::initializer_list<double> points) {
    gfx::Path path;
    const double* p = points.begin();
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
      if (i == 0) {
        path.MoveTo(float(p[i] * sx), float(p[i + 1] * sy));
      } else {
        path.LineTo(float(p[i] * sx), float(p[i + 1] * sy));
      }
    }
    path.Close();
    render::FillPath(c, path, colour);
  };
  const double at[] = {0, 0.45, 0.7, 1};
  const Color sky[] = {{27, 16, 54, 255}, {107, 42, 74, 255}, {224, 119, 74, 255}, {246, 180, 93, 255}};
  for (int y = 0; y < 600; ++y) {
    const double t = (y + 0.5) / 600;
    // Finds the pair of stops around t; j ends at 2 at most, so j + 1 stays a valid stop. Row 300
    // has t = 0.5008, which gives j = 1 and a mix of about 0.2 between the second and third
    // colours.
    size_t j = 0;
    while (j + 2 < std::size(at) && t > at[j + 1]) ++j;
    render::FillRect(c, 0, float(y), 1024, 1, Mix(sky[j], sky[j + 1], (t - at[j]) / (at[j + 1] - at[j])));
  }
  const double sunX = 691 * sx, sunY = 347 * sy;
  // Drawn twice on purpose: a strength of 2 tints by 0.9 at most, and PaintHero lays this widest
  // glow down two times as well.
  kit.Glow(c, {255, 150, 70, 255}, sunX, sunY, 448, 2);
  kit.Glow(c, {255, 150, 70, 255}, sunX, sunY, 448, 2);
  kit.Glow(c, {255, 200, 120, 255}, sunX, sunY, 213.33333, 2);
  kit.Glow(c, {255, 236, 180, 255}, sunX, sunY, 85.333336, 2);
  poly({58, 29, 58, 230}, {0,   380, 80,  330, 160, 360, 260, 300, 360, 350, 440, 310, 540,
                           345, 640, 290, 760, 340, 860, 300, 960, 330, 960, 560, 0,   560});
  poly({35, 18, 38, 255}, {0,   420, 120, 380, 230, 410, 330, 370, 470, 405, 600,
                           365, 720, 400, 840, 372, 960, 395, 960, 560, 0,   560});
  const Color castle{20, 10, 22, 255};
  poly(castle, {640, 250, 670, 250, 670, 420, 640, 420});
  poly(castle, {634, 250, 655, 205, 676, 250});
  poly(castle, {676, 300, 746, 300, 746, 420, 676, 420});
  poly(castle, {746, 230, 780, 230, 780, 420, 746, 420});
  poly(castle, {740, 230, 763, 178, 786, 230});
  poly(castle, {780, 310, 840, 310, 840, 420, 780, 420});
  poly(castle, {840, 270, 868, 270, 868, 420, 840, 420});
  poly(castle, {835, 270, 854, 232, 873, 270});
  // Battlements: blocks 8 wide every 14 units, standing on the wall's top edge at 300 and leaving
  // gaps of 6.
  for (double x : {676, 690, 704, 718, 732}) poly(castle, {x, 300, x + 8, 300, x + 8, 292, x, 292});
  for (double x : {780, 794, 808, 822}) poly(castle, {x, 310, x + 8, 310, x + 8, 302, x, 302});
  gfx::Path hill;
  hill.MoveTo(float(600 * sx), float(420 * sy));
  hill.QuadTo(float(700 * sx), float(395 * sy), float(900 * sx), float(420 * sy));
  hill.LineTo(float(900 * sx), float(560 * sy));
  hill.LineTo(float(600 * sx), float(560 * sy));
  hill.Close();
  render::FillPath(c, hill, castle);
  // Already in logical pixels, so not scaled: x is 763 and the ends are 178 and 152 in design
  // units, which starts the pole at the tip of the second tower's roof.
  render::StrokeLine(c, 813.86664f, 190.71428f, 813.86664f, 162.85715f, 1.5f, castle, true);
  gfx::Path ground;
  ground.MoveTo(0, float(470 * sy));
  ground.QuadTo(float(240 * sx), float(440 * sy), float(480 * sx), float(470 * sy));
  ground.QuadTo(float(720 * sx), float(500 * sy), float(960 * sx), float(460 * sy));
  ground.LineTo(float(960 * sx), float(560 * sy));
  ground.LineTo(0, float(560 * sy));
  ground.Close();
  render::FillPath(c, ground, {11, 6, 16, 255});
  const Color shade{7, 6, 12, 255};
  for (int x = 0; x < 1024; ++x) {
    const double f = (x + 0.5) / 1024;
    // Falls from 0.95 at the left edge to 0.35 at 55% of the width, then to 0.1 at the right edge;
    // both halves give 0.35 at the knee, so no seam shows.
    const double k = f <= 0.55 ? 0.95 - (f / 0.55) * 0.6 : 0.35 - ((f - 0.55) / 0.45) * 0.25;
    render::FillRect(c, float(x), 0, 1, 600, Fade(shade, k));
  }
  for (int y = 330; y < 600; ++y)
    render::FillRect(c, 0, float(y), 1024, 1, Fade(shade, (y + 0.5 - 330) / 270 * 0.95));
}

class KitPainting : public gfx::testing::GfxTest {};

// The processor's picture is the GPU's within the rounding of its layers, at both scales: every
// piece is where the GPU puts it, with the colours it gives.
TEST_F(KitPainting, BackdropMatchesTheSceneOnTheGpu) {
  auto faces = font::LoadBuiltin();
  ASSERT_TRUE(faces.has_value());
  auto bind = window_->Bind();
  const Kit kit(*faces);
  for (double scale : {1.0, 2.0}) {
    const image::Picture painted = PaintHero(scale);
    ASSERT_EQ(painted.Width(), int(1024 * scale));
    ASSERT_EQ(painted.Height(), int(600 * scale));
    gfx::Image target = gfx::Image::New(painted.Width(), painted.Height());
    drawSceneOnGpu(kit, render::Canvas::Screen(target, scale));
    const image::Picture drawn = gfx::ReadPixels(target);
    // Counts the pixels more than 4 levels off and keeps the largest difference. Small ones are
    // expected: the GPU scene rounds its colours to bytes at each layer and shades by logical rows
    // and columns, while the painter works in floats for each device pixel.
    int far = 0, worst = 0;
    for (int y = 0; y < painted.Height(); ++y) {
      for (int x = 0; x < painted.Width(); ++x) {
        const Color a = painted.At(x, y), b = drawn.At(x, y);
        const int d =
            std::max({std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B), std::abs(a.A - b.A)});
        far += d > 4 ? 1 : 0;
        worst = std::max(worst, d);
      }
    }
    // Fewer than one pixel in 500 may be far off, which is 1228 at scale 1; the next check also
    // bounds how far any single one may stray.
    EXPECT_LT(far, painted.Width() * painted.Height() / 500) << "scale " << scale;
    EXPECT_LE(worst, 24) << "scale " << scale;
    // The backdrop is copied onto the screen without blending, so it has to be opaque.
    EXPECT_EQ(painted.At(int(10 * scale), int(10 * scale)).A, 255) << "opaque";
  }
}

}  // namespace
}  // namespace tarvik::launcherkit
