#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/font/bitmap_face.h"
#include "platform/font/builtin.h"
#include "platform/font/font.h"

namespace tarvik::font {
namespace {

const Typefaces& faces() {
  static const Typefaces loaded = LoadBuiltin().value();
  return loaded;
}

TEST(Font, BuiltinFacesHaveTheirWeightAxes) {
  ASSERT_TRUE(faces().Display && faces().Text);
  EXPECT_EQ(faces().Display->FamilyName(), "Cinzel");
  EXPECT_EQ(faces().Text->FamilyName(), "Inter");
  auto display = faces().Display->WeightAxis();
  auto text = faces().Text->WeightAxis();
  ASSERT_TRUE(display && text);
  EXPECT_EQ(display->Min, 400);
  EXPECT_EQ(display->Max, 900);
  EXPECT_EQ(text->Min, 100);
  EXPECT_EQ(text->Max, 900);
}

TEST(Font, MeasureFollowsSizeAndWeight) {
  Face regular{faces().Text, 16, 400};
  const double base = Measure(regular, "Tarvik realms");
  EXPECT_GT(base, 50);
  EXPECT_LT(base, 150);
  Face bold = regular;
  bold.Weight = 900;
  EXPECT_GT(Measure(bold, "Tarvik realms"), base);
  Face half = regular;
  half.Size = 16.5;  // fractional sizes are kept, not rounded
  EXPECT_NEAR(Measure(half, "Tarvik realms"), base * 16.5 / 16, base * 0.01);
  Face doubled = regular;
  doubled.Size = 32;
  EXPECT_NEAR(Measure(doubled, "Tarvik realms"), base * 2, base * 0.01);
  // Out-of-range weights are clamped, not refused.
  Face heavy = regular;
  heavy.Weight = 2000;
  EXPECT_DOUBLE_EQ(Measure(heavy, "Tarvik"), Measure(Face{faces().Text, 16, 900}, "Tarvik"));
  EXPECT_EQ(Measure(regular, ""), 0);
}

TEST(Font, ShapesAccentedTextAndKeepsClusters) {
  Face face{faces().Display, 20, 700};
  Line line = Shape(face, "¿Año?");
  ASSERT_EQ(line.Glyphs.size(), 5u);
  for (const ShapedGlyph& g : line.Glyphs) EXPECT_NE(g.Id, 0u) << g.Cluster;  // no missing glyphs
  EXPECT_EQ(line.Glyphs[1].Cluster, 2u);                                      // "¿" is two bytes
  EXPECT_GT(line.Glyphs[2].X, line.Glyphs[1].X);
  Line broken = Shape(face,
                      "a\xff"
                      "b");
  EXPECT_EQ(broken.Glyphs.size(), 3u);
}

// Lines are kept once shaped: a line asked again, at another size or weight, or after so many
// others that it was dropped, must come out as a font that never saw it shapes it.
TEST(Font, KeptLinesMatchFreshShaping) {
  const Typefaces fresh = LoadBuiltin().value();
  auto same = [](const Line& a, const Line& b) {
    if (a.Advance != b.Advance || a.Glyphs.size() != b.Glyphs.size()) return false;
    for (size_t i = 0; i < a.Glyphs.size(); ++i) {
      const ShapedGlyph &x = a.Glyphs[i], &y = b.Glyphs[i];
      if (x.Id != y.Id || x.Cluster != y.Cluster || x.X != y.X || x.Y != y.Y) return false;
    }
    return true;
  };
  const Face looks[] = {{faces().Text, 11, 400}, {faces().Text, 11, 700}, {faces().Text, 11.5, 400}};
  std::vector<Line> expected;
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("Lobo " + std::to_string(i) + " ¿Año?");
  for (const std::string& text : texts) {
    for (const Face& face : looks) {
      expected.push_back(Shape(Face{fresh.Text, face.Size, face.Weight}, text));
    }
    // Each look shapes the line apart: bold and the larger size are wider.
    const size_t n = expected.size();
    ASSERT_LT(expected[n - 3].Advance, expected[n - 2].Advance) << text;
    ASSERT_LT(expected[n - 3].Advance, expected[n - 1].Advance) << text;
  }
  for (int round = 0; round < 2; ++round) {
    size_t n = 0;
    for (const std::string& text : texts) {
      for (const Face& face : looks) {
        ASSERT_TRUE(same(Shape(face, text), expected[n]))
            << text << " at " << face.Size << "/" << face.Weight;
        ASSERT_TRUE(same(Shape(face, text), expected[n])) << "asked again: " << text;
        ++n;
      }
    }
  }
}

// Texts that change all the time (a clock, a position, a recording played fast) must not make
// the kept lines creep upward: they stay within a megabyte, and the lines of the moment are
// still kept.
TEST(Font, KeptLinesStayWithinTheirBudget) {
  const Typefaces fresh = LoadBuiltin().value();
  const Font& font = *fresh.Text;
  std::vector<std::shared_ptr<const Line>> recent;
  size_t most = 0;
  for (int i = 0; i < 6000; ++i) {
    const std::string text = fmt::format("Elemental de tierra {:05} · mapa 1 · 66,41", i);
    auto line = font.ShapeShared(text, 11, 400);
    most = std::max(most, font.KeptLineBytes());
    if (i >= 6000 - 200) recent.push_back(std::move(line));
  }
  EXPECT_GT(most, size_t{512} << 10) << "the budget is reached";
  EXPECT_LE(most, size_t{1} << 20);
  for (int i = 0; i < 200; ++i) {
    const std::string text = fmt::format("Elemental de tierra {:05} · mapa 1 · 66,41", 6000 - 200 + i);
    EXPECT_EQ(font.ShapeShared(text, 11, 400), recent[size_t(i)]) << "kept: " << text;
  }
}

TEST(Font, MetricsAndRasterCoverage) {
  Face face{faces().Text, 20, 400};
  Metrics m = MetricsOf(face);
  EXPECT_GT(m.Ascent, 15);
  EXPECT_GT(m.Descent, 3);
  EXPECT_NEAR(MetricsOf(Face{faces().Text, 40, 400}).Height(), m.Height() * 2, 0.1);
  Line line = Shape(face, "H");
  GlyphMask mask = faces().Text->Rasterize(line.Glyphs[0].Id, 20, 400);
  EXPECT_GT(mask.Width, 8);
  EXPECT_NEAR(mask.Top, 15, 2);  // a capital stands on the baseline
  int full = 0;
  for (uint8_t a : mask.Alpha) full += a == 255;
  EXPECT_GT(full, 20);
  GlyphMask heavy = faces().Text->Rasterize(line.Glyphs[0].Id, 20, 900);
  int sum = 0, heavySum = 0;
  for (uint8_t a : mask.Alpha) sum += a;
  for (uint8_t a : heavy.Alpha) heavySum += a;
  EXPECT_GT(heavySum, sum * 5 / 4);
}

TEST(Font, RefusesWhatIsNotAFont) {
  std::vector<std::byte> junk(64, std::byte{7});
  EXPECT_TRUE(Font::Load(junk).error().Is(kBadFont));
}

TEST(BitmapFace, GlyphsSitInTheirCells) {
  // "H": two stems on columns 1 and 5 from row 2 to the baseline row 10, a bar on row 5.
  for (int y = 2; y <= 10; ++y) {
    EXPECT_TRUE(BitmapFace::Pixel('H', 1, y));
    EXPECT_TRUE(BitmapFace::Pixel('H', 5, y));
  }
  EXPECT_TRUE(BitmapFace::Pixel('H', 3, 5));
  EXPECT_FALSE(BitmapFace::Pixel('H', 3, 4));
  for (int y = 0; y < 13; ++y) {
    EXPECT_FALSE(BitmapFace::Pixel('W', 0, y));
    EXPECT_FALSE(BitmapFace::Pixel('W', 6, y));
  }
  EXPECT_TRUE(BitmapFace::Pixel('g', 2, 12));  // descender below the baseline
  // Every printable character but the space draws something, and no two look alike.
  for (char c = 33; c < 127; ++c) {
    bool any = false;
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 7; ++x) any |= BitmapFace::Pixel(c, x, y);
    EXPECT_TRUE(any) << c;
    for (char d = 33; d < c; ++d) {
      bool same = true;
      for (int y = 0; y < 13 && same; ++y)
        for (int x = 0; x < 7 && same; ++x) same = BitmapFace::Pixel(c, x, y) == BitmapFace::Pixel(d, x, y);
      EXPECT_FALSE(same) << c << " and " << d;
    }
  }
  // Outside ASCII: the question mark.
  EXPECT_EQ(BitmapFace::Pixel('\x80', 1, 3), BitmapFace::Pixel('?', 1, 3));
}

TEST(BitmapFace, DrawsTextAtTopAndAdvance) {
  image::Picture p(30, 20);
  DrawBitmapText(p, 2, 3, "I.", {240, 240, 240, 255});
  EXPECT_EQ(p.At(2 + 3, 3 + 4), (image::Color{240, 240, 240, 255}));       // stem of "I"
  EXPECT_EQ(p.At(2 + 7 + 2, 3 + 10), (image::Color{240, 240, 240, 255}));  // the dot, next cell
  EXPECT_EQ(p.At(2, 3), image::Color{});
  EXPECT_EQ(BitmapFace::Width("10"), 14);
}

}  // namespace
}  // namespace tarvik::font
