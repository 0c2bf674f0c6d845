// The painter on real GPU images: what each item paints, where its text and caret stand, and the
// pictures its addresses name.
#include "ui/painter/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/files/memory_tree.h"
#include "game/render/pens.h"
#include "game/render/test_ink.h"
#include "platform/font/builtin.h"
#include "platform/gfx/test_window.h"
#include "platform/image/codec.h"
#include "ui/painter/pens.h"
#include "ui/painter/round_shapes.h"

namespace tarvik::painter {
namespace {

using gfx::Color;
using gfx::Rect;
using render::testing::InkOf;

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

std::string png(const image::Picture& p) {
  auto bytes = image::EncodePng(p);
  EXPECT_TRUE(bytes.has_value());
  return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

image::Picture solid(int w, int h, Color c) {
  image::Picture p(w, h);
  p.Fill(c);
  return p;
}

// Nothing but what the test sets: no background, clip over everything.
dmgui::Draw item(double x, double y, double w, double h) {
  dmgui::Draw d;
  d.Pos = {x, y};
  d.Size = {w, h};
  d.Clip = {{-1000, -1000}, {1000, 1000}};
  d.Alpha = 1;
  d.TextColor = 0xFFFFFF;
  return d;
}

class PainterTest : public gfx::testing::GfxTest {
 protected:
  void SetUp() override {
    auto faces = font::LoadBuiltin();
    ASSERT_TRUE(faces.has_value());
    text_ = faces->Text;
    ASSERT_TRUE(tree_.Add("ui/box.png", png(solid(10, 6, kRed))));
    // 30 x 30: blue corners of 10 x 10, green elsewhere.
    image::Picture framed = solid(30, 30, kGreen);
    for (auto [x, y] : {std::pair{0, 0}, {20, 0}, {0, 20}, {20, 20}})
      framed.Fill({x, y, x + 10, y + 10}, kBlue);
    ASSERT_TRUE(tree_.Add("ui/frame.png", png(framed)));
    // 200 x 100: red outer quarters, a green middle of 100 x 100.
    image::Picture wide = solid(200, 100, kRed);
    wide.Fill({50, 0, 150, 100}, kGreen);
    ASSERT_TRUE(tree_.Add("ui/wide.png", png(wide)));
    ASSERT_TRUE(tree_.Add("graphics/101.png", png(solid(64, 64, kBlue))));
    content::Anim& a = shared_.Animations;
    a.Graphics[7] = {.Sheet = 101, .X = 0, .Y = 0, .W = 40, .H = 40};
    a.FXs = {{}, {}, {.Graphic = 7, .OffX = 2, .OffY = 3}};
    a.Bodies = {{}, {.Walk = {7, 7, 7, 7}}};
    images_ = std::make_unique<render::Images>(tree_);
    painter_ = std::make_unique<Painter>(
        Sources{.Images = images_.get(), .Files = &tree_, .Shared = &shared_, .Text = text_});
  }

  // The ink of the items painted on a fresh target of the size.
  image::Picture paint(std::vector<dmgui::Draw> list, int side = 100, const Views* views = nullptr) {
    auto bind = window_->Bind();
    gfx::Image target = gfx::Image::New(side, side);
    painter_->Draw(render::Canvas(target), list, 0, views);
    return gfx::ReadPixels(target);
  }
  Rect ink(std::vector<dmgui::Draw> list, const Views* views = nullptr) {
    return InkOf(paint(std::move(list), 100, views));
  }
  double lineHeight(double size) { return LineHeight({text_, size, kRegular}); }

  std::shared_ptr<const font::Font> text_;
  files::MemoryTree tree_;
  content::Shared shared_;
  std::unique_ptr<render::Images> images_;
  std::unique_ptr<Painter> painter_;
};

TEST_F(PainterTest, TransparenciesKindsAndClipsDecideWhatPaints) {
  const auto with = [](auto change) {
    dmgui::Draw d = item(20, 20, 20, 20);
    change(d);
    return d;
  };
  const struct {
    std::string_view what;
    dmgui::Draw d;
    Rect want;
  } cases[] = {
      {"background", with([](auto& d) { d.Alpha = 0; }), {20, 20, 40, 40}},
      {"negative size",
       with([](auto& d) { d.Alpha = 0, d.Pos = {40, 40}, d.Size = {-20, -10}; }),
       {20, 30, 40, 40}},
      {"border 3 grows by 2", with([](auto& d) { d.Alpha = 0, d.Border = 3; }), {18, 18, 42, 42}},
      {"border beside a stroke",
       with([](auto& d) { d.Alpha = 0, d.Border = 3, d.Stroke = 1; }),
       {20, 20, 40, 40}},
      {"invisible: no border either", with([](auto& d) { d.Border = 3; }), {}},
      {"invisible, yet stroked", with([](auto& d) { d.Border = 3, d.Stroke = 1; }), {20, 20, 40, 40}},
      {"invisible stroke", with([](auto& d) { d.Stroke = 1, d.StrokeAlpha = 1; }), {}},
      {"clipped", with([](auto& d) { d.Alpha = 0, d.Clip = {{30.5, 0}, {35.2, 100}}; }), {30, 20, 36, 40}},
      {"clip off the target",
       with([](auto& d) {
         d.Alpha = 0, d.Text = "Hola", d.Image = "skarn://ui/ui/box.png", d.Stroke = 2;
         d.Clip = {{200, 200}, {300, 300}};
       }),
       {}},
      {"scroll bar: its fill alone",
       with([](auto& d) {
         d.Kind = dmgui::DrawKind::Fill, d.Alpha = 0, d.Border = 4, d.Text = "Hola", d.Stroke = 3;
         d.Image = "skarn://ui/ui/box.png", d.Pos = {10, 10};
       }),
       {10, 10, 30, 30}},
      {"NaN corners", with([](auto& d) { d.Alpha = 0, d.Pos = {NAN, 20}, d.Size = {NAN, 20}; }), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ink({c.d}), c.want) << c.what;

  // The background's colour is the premultiplied one, and a stroke keeps half a pixel inside.
  dmgui::Draw d = with([](auto& d) { d.Alpha = 0.5, d.Color = 0xFF8000; });
  gfx::testing::expectNear(paint({d}).At(25, 25), {127, 64, 0, 127}, 1, "half orange");
  d = with([](auto& d) { d.Stroke = 1, d.StrokeColor = 0x00FF00; });
  const image::Picture stroked = paint({d});
  EXPECT_EQ(stroked.At(20, 25), kGreen);
  EXPECT_EQ(stroked.At(39, 25), kGreen);
  EXPECT_EQ(stroked.At(25, 25).A, 0);
}

TEST_F(PainterTest, RoundedCornersAndRoundStrokes) {
  dmgui::Draw d = item(10, 10, 60, 20);
  d.Alpha = 0, d.Radius = 100;  // a capsule: the radius is held to half the height
  const image::Picture capsule = paint({d});
  EXPECT_EQ(InkOf(capsule), (Rect{10, 10, 70, 30}));
  EXPECT_EQ(capsule.At(10, 10).A, 0);
  EXPECT_EQ(capsule.At(40, 20).A, 255);
  EXPECT_EQ(capsule.At(12, 20).A, 255);

  auto bind = window_->Bind();
  gfx::Image target = gfx::Image::New(100, 100);
  StrokeRound(render::Canvas(target), {20, 20}, {60, 40}, kRed, 4, 4);
  const image::Picture ring = gfx::ReadPixels(target);
  EXPECT_EQ(InkOf(ring), (Rect{18, 18, 62, 42}));  // half the width outside
  EXPECT_EQ(ring.At(40, 30).A, 0);
  EXPECT_EQ(ring.At(40, 20).A, 255);
}

TEST_F(PainterTest, KeptRoundShapesDrawAsThePathsDoAndAreReused) {
  auto bind = window_->Bind();
  RoundShapes shapes;
  for (double scale : {1.0, 1.5, 2.0}) {
    for (double width : {0.0, 3.0}) {
      gfx::Image direct = gfx::Image::New(200, 200), kept = gfx::Image::New(200, 200);
      const render::Canvas a = render::Canvas::Screen(direct, scale), b = render::Canvas::Screen(kept, scale);
      if (width > 0) {
        StrokeRound(a, {11, 7}, {61, 40}, kRed, 9, width);
      } else {
        FillRound(a, {11, 7}, {61, 40}, kRed, 9);
      }
      for (int again = 0; again < 2; ++again) {
        shapes.Draw(render::Canvas::Screen(gfx::Image::New(200, 200), scale), {11, 7}, {61, 40}, 9, width,
                    kRed);
      }
      shapes.Draw(b, {11, 7}, {61, 40}, 9, width, kRed);
      const image::Picture want = gfx::ReadPixels(direct), got = gfx::ReadPixels(kept);
      int off = 0;
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) off += std::abs(int(want.At(x, y).A) - int(got.At(x, y).A)) > 2;
      }
      EXPECT_EQ(InkOf(got), InkOf(want)) << scale << " " << width;
      EXPECT_EQ(off, 0) << scale << " " << width;
    }
  }
  EXPECT_EQ(shapes.Kept(), 6u);  // three draws of each shape, one picture each
  // A budget holds the pictures: a small one keeps only the newest.
  RoundShapes small(10000);
  const render::Canvas c(gfx::Image::New(200, 200));
  small.Draw(c, {0, 0}, {40, 40}, 5, 0, kRed);
  small.Draw(c, {0, 0}, {41, 40}, 5, 0, kRed);
  EXPECT_EQ(small.Kept(), 1u);
  EXPECT_LE(small.Used(), 10000);
}

TEST_F(PainterTest, TheCaretStandsAtTheAnchorOfTheAlignedBlock) {
  const double h = lineHeight(16);
  const struct {
    int8_t xAlign, yAlign;
    double x, top;
  } cases[] = {
      {-1, -1, 10, 20},
      {0, 0, 40, 20 + (40 - h) / 2},
      {1, 1, 70, 60 - h},
      {5, 9, 10, 20},  // any other value aligns at the start
  };
  for (const auto& c : cases) {
    dmgui::Draw d = item(10, 20, 60, 40);
    d.Caret = 0, d.TextSize = 16, d.XAlign = c.xAlign, d.YAlign = c.yAlign;
    const Rect got = ink({d});
    EXPECT_EQ((std::pair{got.X0, got.X1}), (std::pair{int(c.x), int(c.x) + 1})) << int(c.xAlign);
    EXPECT_NEAR(got.Y0, c.top, 1) << int(c.yAlign);
    EXPECT_NEAR(got.Height(), h, 1.5) << int(c.yAlign);
  }
  // A caret past the end stands after the last character (blanks leave only the caret to see).
  dmgui::Draw d = item(10, 20, 60, 40);
  d.Text = "    ", d.Caret = 99, d.TextSize = 16, d.XAlign = -1;
  const double after = Measure("    ", text_, 16, kRegular);
  ASSERT_GT(after, 8);
  EXPECT_EQ(ink({d}).X0, int(10 + after));
  d.Caret = 2;
  EXPECT_EQ(ink({d}).X0, int(10 + Measure("  ", text_, 16, kRegular)));
}

TEST_F(PainterTest, ThreeLinesAtTheBottomRiseAboveASmallBox) {
  dmgui::Draw d = item(10, 50, 80, 40);
  d.Text = "Uno\nDos\nTres", d.TextSize = 16, d.YAlign = 1, d.XAlign = -1, d.Caret = 0;
  const double h = lineHeight(16);
  const Rect got = ink({d});
  // The block's top (where the caret starts) lies 3 h - 40 above the box.
  EXPECT_NEAR(got.Y0, 90 - 3 * h, 1);
  EXPECT_GT(got.Y1, 85);
}

TEST_F(PainterTest, FacesSizesAndWrapping) {
  const auto text = [&](std::string font, double size, bool wrap, double width,
                        std::string s = "Mmmm mmmm mmmm") {
    dmgui::Draw d = item(2, 2, width, 90);
    d.Text = std::move(s), d.Font = std::move(font), d.TextSize = size, d.Wrap = wrap, d.XAlign = -1;
    d.YAlign = -1;
    return ink({d});
  };
  EXPECT_GT(text("GothamBold", 14, false, 0, "Mmmm").Width(),
            text("Gotham", 14, false, 0, "Mmmm").Width() + 2);
  const Rect regular = text("Gotham", 14, false, 0);
  EXPECT_EQ(text("Legacy", 14, false, 0), regular);
  EXPECT_EQ(text("", 14, false, 0), regular);
  EXPECT_EQ(text("Bold Gotham", 14, false, 0), regular);  // only the end of the name counts
  EXPECT_LE(text("Gotham", 0, false, 0).Height(), 2);     // size 0 draws at 1
  // Wrapping to 60 makes lines; a width of 0 does not wrap, but line feeds still break.
  EXPECT_GT(text("Gotham", 14, true, 60).Height(), 2 * lineHeight(14));
  EXPECT_LT(text("Gotham", 14, true, 0).Height(), lineHeight(14));
  EXPECT_GT(text("Gotham", 14, true, 0, "Mmmm\nmmmm").Height(), lineHeight(14));
}

bool samePixels(const image::Picture& a, const image::Picture& b) {
  if (a.Bounds() != b.Bounds()) return false;
  for (int y = a.Bounds().Y0; y < a.Bounds().Y1; ++y)
    if (!std::ranges::equal(a.Row(y), b.Row(y))) return false;
  return true;
}

// A line far longer than its clip paints what the part of it within reach paints, cut by hand,
// whichever end it is anchored at (a centred one of like letters); lines below the clip paint
// nothing either way.
TEST_F(PainterTest, ALongTextPaintsWhatItsPartWithinTheClipPaints) {
  std::string line;
  while (line.size() < 12000) line += "Hola mundo, ";
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "Uno dos tres\n";
  const struct {
    int8_t xAlign;
    std::string text, cut;
  } cases[] = {
      {-1, line, line.substr(0, 60)},
      {1, line, line.substr(line.size() - 60)},
      {0, std::string(12001, 'm'), std::string(121, 'm')},
      {-1, lines, lines.substr(0, 13 * 8)},
  };
  for (const auto& c : cases) {
    dmgui::Draw d = item(10, 20, 60, 40);
    d.Clip = {{10, 20}, {70, 60}};
    d.TextSize = 16, d.XAlign = c.xAlign, d.YAlign = -1, d.Text = c.text;
    const image::Picture whole = paint({d});
    d.Text = c.cut;
    const image::Picture cut = paint({d});
    EXPECT_GT(InkOf(cut).Width(), 30) << int(c.xAlign);
    EXPECT_TRUE(samePixels(whole, cut)) << int(c.xAlign);
  }
}

// A script can hand over a text of megabytes: what is shaped each frame is bounded by what the
// clip can show, not by the text.
TEST_F(PainterTest, AHugeTextShapesOnlyWhatItsClipShows) {
  // Twenty thousand different lines, of which the target shows a few: only those are shaped, and
  // so kept among the font's shaped lines, not the whole text every frame (which would fill the
  // font's budget of a megabyte).
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "línea " + std::to_string(i) + " de muchas\n";
  dmgui::Draw d = item(10, 20, 60, 40);
  d.TextSize = 16, d.Text = lines;
  const size_t before = text_->KeptLineBytes();
  paint({d});
  EXPECT_LT(text_->KeptLineBytes(), before + 64 * 1024);
}

TEST_F(PainterTest, AWrappedTextFollowsItsBoxAndSizeFromFrameToFrame) {
  // One painter draws the same text frame after frame in a box of changing width and size; each
  // frame shows what a painter that never drew it before shows.
  Painter kept(Sources{.Images = images_.get(), .Files = &tree_, .Shared = &shared_, .Text = text_});
  const auto draw = [&](const Painter& painter, double width, double size) {
    dmgui::Draw d = item(2, 2, width, 90);
    d.Text = "Mmmm mmmm mmmm mmmm", d.TextSize = size, d.Wrap = true, d.XAlign = -1, d.YAlign = -1;
    auto bind = window_->Bind();
    gfx::Image target = gfx::Image::New(220, 100);
    painter.Draw(render::Canvas(target), std::vector{d}, 0, nullptr);
    return png(gfx::ReadPixels(target));
  };
  for (auto [width, size] : {std::pair{60.0, 14.0}, {200.0, 14.0}, {60.0, 14.0}, {60.0, 9.0}, {60.0, 14.0}}) {
    const Painter fresh(Sources{.Images = images_.get(), .Files = &tree_, .Shared = &shared_, .Text = text_});
    EXPECT_EQ(draw(kept, width, size), draw(fresh, width, size)) << width << " at size " << size;
  }
}

TEST_F(PainterTest, PicturesByAddress) {
  int viewed = 0;
  Rect viewRect;
  const Views views = {{"minimap", [&](const render::Canvas& c, const Rect& r) {
                          ++viewed, viewRect = r;
                          render::FillRect(c, float(r.X0), float(r.Y0), float(r.Width()), float(r.Height()),
                                           kRed);
                        }}};
  const auto at = [](std::string address, std::string scale = {}) {
    dmgui::Draw d = item(10, 10, 50, 50);
    d.Image = std::move(address), d.ScaleType = std::move(scale);
    return d;
  };
  const struct {
    std::string address;
    std::string scale;
    Rect want;
  } cases[] = {
      {"skarn://ui/ui/box.png", "", {10, 10, 60, 60}},  // stretched to the box
      {"skarn://ui/", "", {}},
      {"skarn://ui/missing.png", "", {}},
      {"skarn://ui/../ui/box.png", "", {}},  // nothing leads out of the game's files
      {"skarn://ui/ui/./box.png", "", {}},
      {"skarn://grh/7", "", {10, 10, 50, 50}},  // its own size
      {"grh/7", "", {}},                        // the scheme is needed here
      {"skarn://grh/0", "", {}},
      {"fx/2", "", {12, 13, 52, 53}},  // at the effect's offsets
      {"skarn://fx/0", "", {}},
      {"skarn://fx/3", "", {}},
      {"char/1/3", "", {6, 2, 46, 42}},  // its tile's corner at the item: 40 x 40 centred, 8 above
      {"skarn://char/0/5", "", {}},
      {"skarn://icon/7", "", {10, 10, 42, 42}},    // at most 32 x 32
      {"skarn://grh/7", "Fit", {15, 15, 55, 55}},  // 1.25 grows by 1: centred at its size
      {"skarn://lib/a-000000000001", "", {}},      // no library open
      {"skarn://nada/7", "", {}},
      {"nada", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ink({at(c.address, c.scale)}), c.want) << c.address << " " << c.scale;

  EXPECT_EQ(ink({at("skarn://view/minimap")}), (Rect{}));  // the creation screen offers none
  EXPECT_EQ(ink({at("skarn://view/radio")}, &views), (Rect{}));
  EXPECT_EQ(viewed, 0);
  dmgui::Draw v = at("skarn://view/minimap");
  v.Pos = {60.7, 60.2}, v.Size = {-20.5, -20};
  EXPECT_EQ(ink({v}, &views), (Rect{40, 40, 60, 60}));
  EXPECT_EQ((std::pair{viewed, viewRect}), (std::pair{1, Rect{40, 40, 60, 60}}));
}

TEST_F(PainterTest, OwnSizeCopiesSliceKeepsCornersCropShowsTheMiddle) {
  dmgui::Draw d = item(5, 5, 10, 6);
  d.Image = "skarn://ui/ui/box.png";
  EXPECT_EQ(paint({d}).At(5, 5), kRed);
  d.ImageAlpha = 0.5;
  gfx::testing::expectNear(paint({d}).At(7, 7), {127, 0, 0, 127}, 1, "half transparent");
  d.ImageAlpha = 1;
  EXPECT_EQ(InkOf(paint({d})), (Rect{}));

  d = item(0, 0, 100, 20);
  d.Image = "skarn://ui/ui/frame.png", d.ScaleType = "Slice", d.Slice = {{10, 10}, {20, 20}};
  const image::Picture sliced = paint({d});
  EXPECT_EQ(InkOf(sliced), (Rect{0, 0, 100, 20}));
  for (auto [x, y] : {std::pair{0, 0}, {9, 9}, {90, 0}, {99, 19}, {0, 10}}) {
    EXPECT_EQ(sliced.At(x, y), kBlue) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{10, 0}, {50, 9}, {89, 19}})
    EXPECT_EQ(sliced.At(x, y), kGreen) << x << "," << y;
  d.Slice = {{10, 10}, {10, 20}};  // no centre: stretched whole
  EXPECT_EQ(paint({d}).At(50, 10), kGreen);

  d = item(0, 0, 50, 50);
  d.Image = "skarn://ui/ui/wide.png", d.ScaleType = "Crop";
  const image::Picture cropped = paint({d});
  EXPECT_EQ(InkOf(cropped), (Rect{0, 0, 50, 50}));
  for (auto [x, y] : {std::pair{0, 0}, {49, 49}, {25, 25}})
    EXPECT_EQ(cropped.At(x, y), kGreen) << x << "," << y;
}

TEST_F(PainterTest, LibraryPicturesGrowByWholeFactorsAndShrinkSmoothly) {
  tasks::Crew crew;
  auto pictures =
      LibPictures::New([](std::string_view) -> Result<image::Picture> { return solid(64, 64, kBlue); }, crew);
  painter_->UseLibrary(pictures);
  dmgui::Draw d = item(0, 0, 300, 300);
  d.Image = "skarn://lib/a-000000000001";
  EXPECT_EQ(InkOf(paint({d}, 300)), (Rect{}));  // not read yet: nothing this frame
  for (int i = 0; i < 2000 && (pictures->Reading() || pictures->Waiting() > 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(InkOf(paint({d}, 300)), (Rect{22, 22, 278, 278}));  // 4 x 64, centred
  d.Size = {32, 32};
  EXPECT_EQ(InkOf(paint({d}, 300)), (Rect{0, 0, 32, 32}));  // 0.5
  d.Size = {150, 100};
  EXPECT_EQ(InkOf(paint({d}, 300)), (Rect{43, 18, 107, 82}));  // 1.56 becomes 1
  painter_->UseLibrary(nullptr);
  d.Size = {300, 300};
  EXPECT_EQ(InkOf(paint({d}, 300)), (Rect{}));
  crew.WaitIdle(2 * clock::kSecond);
}

TEST(InterfaceFont, SpanishLettersAndTheInterfacesSignsHaveGlyphs) {
  auto faces = font::LoadBuiltin();
  ASSERT_TRUE(faces.has_value());
  constexpr std::string_view kSigns[] = {"á", "é", "í", "ó", "ú", "ü", "ñ", "Á", "É", "Í", "Ó", "Ú",
                                         "Ü", "Ñ", "¿", "¡", "…", "↑", "↓", "▼", "·", "»", "×"};
  for (float weight : {kRegular, kBold}) {
    for (std::string_view sign : kSigns) {
      const font::Line line = font::Shape({faces->Text, 16, weight}, sign);
      ASSERT_FALSE(line.Glyphs.empty()) << sign;
      EXPECT_NE(line.Glyphs[0].Id, 0u)
          << sign << " at weight " << weight;  // glyph 0 is the missing-glyph box
      const font::GlyphMask mask = faces->Text->Rasterize(line.Glyphs[0].Id, 16, weight);
      EXPECT_GT(mask.Width * mask.Height, 0) << sign;
    }
  }
}

}  // namespace
}  // namespace tarvik::painter
