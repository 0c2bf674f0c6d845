#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gfx/textures.h"
#include "ui/worldview/draw_world.h"
#include "ui/worldview/names.h"
#include "ui/worldview/overlays.h"
#include "ui/worldview/test_art.h"

namespace tarvik::worldview {
namespace {

using gfx::Image;
using render::testing::InkOf;
using testing::kBlue;
using testing::kWhite;
using testing::kYellow;

class WorldDrawing : public testing::ArtTest {
 protected:
  void layer(int64_t x, int64_t y, size_t i, uint32_t g) {
    grid::Grid& map = shared->Maps.at(1);
    grid::Tile t = map.At(x, y);
    t.Layers[i] = g;
    map.Set(x, y, t);
  }
};

TEST_F(WorldDrawing, NightDarkensTowardsDeepBlueByTheDarkness) {
  auto bind = window_->Bind();
  struct Case {
    uint8_t darkness;
    gfx::Color want;
  };
  for (const Case& c : {Case{0, {0, 0, 0, 0}}, Case{255, {0, 0, 24, 255}}, Case{128, {0, 0, 12, 128}}}) {
    Image view = Image::New(16, 16);
    Night(render::Canvas(view), c.darkness);
    const image::Picture got = gfx::ReadPixels(view);
    gfx::testing::expectNear(got.At(0, 0), c.want, 1, "corner");
    gfx::testing::expectNear(got.At(15, 15), c.want, 1, "far corner");
  }
}

TEST_F(WorldDrawing, RainTilesTheLayoutsFrameUnlessUnderARoofOrWithWeather) {
  auto bind = window_->Bind();
  testing::ArtTest::sheet(8, 64, 32, kBlue);
  {
    image::Picture p(64, 32);
    p.Fill({0, 0, 32, 32}, kBlue);
    p.Fill({32, 0, 64, 32}, kYellow);
    add("graphics/9.png", p);
  }
  layout.Rain =
      uilayout::Rain{.Sheet = 9, .Width = 32, .Height = 32, .Frames = 2, .Columns = 2, .FrameMs = 500};
  game.Raining = true;
  const scene::View open = stage.SceneAt(game, *shared, moment());
  scene::View roofed = open;
  roofed.X = roofed.Y = 5;
  scene::View weathered = open;
  weathered.Weather = scene::Aura{};
  scene::View dryMap = open;
  dryMap.Grid = &shared->Maps.at(2);  // a map that lets no rain fall
  struct Case {
    const scene::View* view;
    int64_t tick;
    gfx::Color want;
  };
  for (const Case& c : {Case{&open, 0, kBlue}, Case{&open, 30, kYellow}, Case{&open, 60, kBlue},
                        Case{&roofed, 30, {}}, Case{&weathered, 30, {}}, Case{&dryMap, 30, {}}}) {
    Image view = Image::New(80, 70);
    Rain(render::Canvas(view), art(), game, *c.view, c.tick);
    const image::Picture got = gfx::ReadPixels(view);
    EXPECT_EQ(got.At(5, 5), c.want) << c.tick;
    EXPECT_EQ(got.At(79, 69), c.want) << c.tick;  // the last of the tiled frames
  }
  layout.Rain->FrameMs = 0;  // a layout that was never checked
  EXPECT_FALSE(RainFrameAt(art(), 30).has_value());
  game.Raining = false;
  Image dry = Image::New(80, 70);
  Rain(render::Canvas(dry), art(), game, open, 30);
  EXPECT_EQ(InkOf(gfx::ReadPixels(dry)), gfx::Rect{});
}

TEST_F(WorldDrawing, BuiltInRainAnimatesAt18FramesASecondInSteps128) {
  shared->Animations.Graphics[kRainGraphic] = {.Frames = {4, 5}, .Speed = 1};
  auto bind = window_->Bind();
  const std::optional<RainFrame> first = RainFrameAt(art(), 0);
  const std::optional<RainFrame> later = RainFrameAt(art(), 4);  // 4 x 18 / 60 = 1
  ASSERT_TRUE(first && later);
  EXPECT_EQ(first->StepW, 128);
  EXPECT_EQ(first->StepH, 128);
  EXPECT_EQ(gfx::ReadPixels(first->Sheet).At(0, 0), kBlue);
  EXPECT_EQ(gfx::ReadPixels(later->Sheet).At(0, 0), kYellow);
  shared->Animations.Graphics.erase(kRainGraphic);
  EXPECT_FALSE(RainFrameAt(art(), 0).has_value());
}

TEST_F(WorldDrawing, AProjectileOfAge10FliesHalfwayBetweenTileCentres) {
  auto bind = window_->Bind();
  game.Apply(protocol::Spawn{.ID = 20, .Name = "lobo", .X = 12, .Y = 10, .Heading = 3});
  game.Flights.push_back({.From = testing::kPlayer, .To = 20, .Graphic = 30, .Age = 10});
  game.Flights.push_back({.From = testing::kPlayer, .To = 99, .Graphic = 30, .Age = 10});  // gone
  const scene::View view = stage.SceneAt(game, *shared, moment());
  Image target = Image::New(544, 416);
  Flights(render::Canvas(target), art(), game, view);
  // Tile centres (272, 208) and (336, 208); halfway is 304, less half the 8 pixels.
  EXPECT_EQ(InkOf(gfx::ReadPixels(target)), (gfx::Rect{300, 204, 308, 212}));
}

TEST_F(WorldDrawing, DrawWorldDrawsTheSpritesThenNight) {
  auto bind = window_->Bind();
  layer(10, 10, 0, 1);  // white ground under the player
  game.Darkness = 255;
  scene::Scene sprites;
  Image target = Image::New(544, 416);
  const auto drawn =
      DrawWorld(render::Canvas(target), art(), game, stage.Scene(game, *shared, moment()), 0, sprites);
  EXPECT_FALSE(drawn.empty());
  gfx::testing::expectNear(gfx::ReadPixels(target).At(260, 200), {0, 0, 24, 255}, 1, "night over the ground");
  game.Darkness = 0;
  DrawWorld(render::Canvas(target), art(), game, stage.Scene(game, *shared, moment()), 0, sprites);
  EXPECT_EQ(gfx::ReadPixels(target).At(260, 200), kWhite);
}

class NameDrawing : public WorldDrawing {
 protected:
  // The names' ink on a screen whose world view has its corner at (20, 10).
  gfx::Rect namesInk() { return InkOf(names()); }
  // On a screen drawn at a scale, in device pixels.
  image::Picture names(double scale = 1) {
    auto bind = window_->Bind();
    Image view = Image::New(544, 416);
    const scene::View s = stage.Scene(game, *shared, moment());
    DrawWorld(render::Canvas(view), art(), game, s, 0, sprites_);
    Image screen = Image::New(int(600 * scale), int(450 * scale));
    const render::Canvas world = render::Canvas::Screen(screen, scale).Clip({20, 10, 564, 426});
    names_.Draw(world, images, sprites_, sans, {.X = 20, .Y = 10});
    return gfx::ReadPixels(screen);
  }
  scene::Scene sprites_;
  NameLayer names_;
};

TEST_F(NameDrawing, ANameIsWrittenUnderItsActor) {
  const gfx::Rect ink = namesInk();
  ASSERT_FALSE(ink.Empty());
  // Centred on the tile's middle (256 + 16 + 20), its line starting at the tile's bottom.
  EXPECT_NEAR((ink.X0 + ink.X1) / 2.0, 292, 2);
  EXPECT_GE(ink.Y0, 224 + 10);
  EXPECT_LE(ink.Y1, 224 + 10 + 16);
}

TEST_F(NameDrawing, EveryPictureDrawnAfterTheActorCutsItsNameButNotThoseBefore) {
  layer(10, 11, 0, 2);  // ground, drawn before every actor
  EXPECT_FALSE(namesInk().Empty());
  // Another named actor comes between the player's name and the object that covers it: the cut
  // still reaches the player's name.
  game.Apply(protocol::Spawn{.ID = 20, .Name = "Bo", .X = 14, .Y = 10, .Heading = 3});
  layer(10, 11, 2, 2);  // objects, drawn after both actors
  const gfx::Rect ink = namesInk();
  ASSERT_FALSE(ink.Empty());
  EXPECT_GT(ink.X0, 292 + 32);  // only Bo's name is left, two tiles to the right
}

// A long name reaches beyond its tile: a picture over its end cuts that end alone.
TEST_F(NameDrawing, APictureOverTheEndOfALongNameCutsThatEnd) {
  game.Actors.Find(testing::kPlayer)->Name = "Anastasia Fernández";
  const gfx::Rect whole = namesInk();
  ASSERT_GT(whole.X1, 292 + 32);
  layer(11, 11, 2, 2);  // objects, over the name's right end (screen x 308 to 340)
  const image::Picture cut = names();
  EXPECT_EQ(InkOf(cut).X0, whole.X0);
  const auto inkBetween = [&](int x0, int x1) {
    int n = 0;
    for (int y = 0; y < cut.Height(); ++y) {
      for (int x = x0; x < x1; ++x) n += cut.At(x, y).A != 0;
    }
    return n;
  };
  EXPECT_EQ(inkBetween(308, 340), 0);
  EXPECT_GT(inkBetween(whole.X0, 308), 20);
  EXPECT_GT(inkBetween(340, whole.X1), 0);  // beyond the picture the name shows again
}

TEST_F(NameDrawing, OnAScaledScreenNamesLandAndAreCutInDevicePixels) {
  const gfx::Rect ink = InkOf(names(2));
  ASSERT_FALSE(ink.Empty());
  EXPECT_NEAR((ink.X0 + ink.X1) / 2.0, 2 * 292, 4);
  EXPECT_GE(ink.Y0, 2 * 234);
  layer(10, 11, 2, 2);
  EXPECT_TRUE(InkOf(names(2)).Empty());
}

// The layer holds only what the labels touch: one short name over a view of 816 x 624 device
// pixels (544 x 416 at 1.5) keeps no texture of the view's size, and lands where it did.
TEST_F(NameDrawing, TheLayerIsAsLargeAsItsLabelsNeed) {
  const gfx::Rect ink = InkOf(names(1.5));
  ASSERT_FALSE(ink.Empty());
  EXPECT_NEAR((ink.X0 + ink.X1) / 2.0, 1.5 * 292, 3);
  EXPECT_GE(ink.Y0, 1.5 * 234);
  auto bind = window_->Bind();
  EXPECT_EQ(std::ranges::count(gfx::LiveTextures(), gfx::TextureSize{816, 624}), 0);
}

TEST_F(NameDrawing, AViewClippedAwayDrawsNothing) {
  auto bind = window_->Bind();
  Image view = Image::New(544, 416);
  DrawWorld(render::Canvas(view), art(), game, stage.Scene(game, *shared, moment()), 0, sprites_);
  Image screen = Image::New(100, 100);
  names_.Draw(render::Canvas(screen).Clip({200, 200, 744, 616}), images, sprites_, sans,
              {.X = 200, .Y = 200});
  EXPECT_TRUE(InkOf(gfx::ReadPixels(screen)).Empty());
}

TEST_F(NameDrawing, NoLabelsDrawNothing) {
  game.Actors.Find(testing::kPlayer)->Name.clear();
  EXPECT_TRUE(namesInk().Empty());
}

// A crowd whose names overlap one another and the objects in front of them: the layer drawn in
// passes must match, pixel for pixel, the plain order of a cut before every label.
class CrowdNames : public NameDrawing {
 protected:
  CrowdNames() {
    const char* names[] = {"Anastasia Fernández", "Bo", "Íñigo", "Lobo 12", "Ximena del Río", "Zu"};
    uint32_t id = 20;
    for (uint16_t y = 8; y <= 12; ++y) {
      for (uint16_t x = 8; x <= 12; x += 1) {
        if (x == 10 && y == 10) continue;
        game.Apply(protocol::Spawn{.ID = id,
                                   .Name = names[id % 6],
                                   .X = x,
                                   .Y = y,
                                   .Heading = 3,
                                   .Guild = id % 3 == 0 ? "<Guardia>" : ""});
        ++id;
      }
    }
    for (int64_t x = 7; x <= 13; x += 2) layer(x, 11, 2, x % 4 == 1 ? 2 : 6);  // objects among them
    layer(10, 9, 2, 2);
    // Tall uncentred objects hang from their tile over the rows below: they cut the names drawn
    // before them and lie under those of the next row, which are drawn after them.
    sheet(7, 32, 96, kBlue);
    shared->Animations.Graphics[7] = {.Sheet = 7, .W = 32, .H = 96};
    auto shape = std::make_shared<grid::Shape>(*shared->WorldShape);
    shape->Layers.at(2).Centered = false;
    shared->WorldShape = shape;
    shared->Maps.at(1).SetShape(shape);
    layer(9, 9, 2, 7);
    layer(12, 8, 2, 7);
  }
  // The names as drawn by a cut before every label, into a layer of their own.
  image::Picture plainOrder(double scale) {
    auto bind = window_->Bind();
    Image view = Image::New(544, 416);
    const scene::View s = stage.Scene(game, *shared, moment());
    DrawWorld(render::Canvas(view), art(), game, s, 0, sprites_);
    Image screen = Image::New(int(600 * scale), int(450 * scale));
    const render::Canvas world = render::Canvas::Screen(screen, scale).Clip({20, 10, 564, 426});
    const gfx::Rect device = world.Target().Bounds();
    Image img = Image::New(device.Width(), device.Height());
    gfx::Clear(img);
    const render::Canvas layer = world.Layer(img);
    const double ox = layer.Scaled() ? 20 : 20 - device.X0, oy = layer.Scaled() ? 10 : 10 - device.Y0;
    const auto all = sprites_.Sprites();
    size_t cutFrom = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      if (!all[i].IsLabel()) continue;
      images.Erase(layer, all.subspan(cutFrom, i - cutFrom), gfx::Filter::Nearest, 1, ox, oy);
      cutFrom = i + 1;
      const scene::Label& label = *sprites_.LabelOf(all[i]);
      widgets::Write(layer, sans, label.Text, all[i].X + ox, all[i].Y + oy + label.Line * 13,
                     gfx::Color::Straight(label.Color.R, label.Color.G, label.Color.B, label.Color.A),
                     gfx::Align::Center, 11);
    }
    images.Erase(layer, all.subspan(cutFrom), gfx::Filter::Nearest, 1, ox, oy);
    gfx::DrawImage(world.Target(), img, {.Geo = gfx::Matrix::Translation(device.X0, device.Y0)});
    return gfx::ReadPixels(screen);
  }
  static int differing(const image::Picture& a, const image::Picture& b) {
    if (a.Bounds() != b.Bounds()) return -1;
    int n = 0;
    for (int y = 0; y < a.Height(); ++y) {
      for (int x = 0; x < a.Width(); ++x) n += a.At(x, y) != b.At(x, y);
    }
    return n;
  }
};

TEST_F(CrowdNames, PassesDrawWhatTheCutBeforeEveryLabelDraws) {
  for (const double scale : {1.0, 1.5, 2.0}) {
    const image::Picture expected = plainOrder(scale);
    ASSERT_GT(sprites_.Labels().size(), 25u);
    ASSERT_FALSE(InkOf(expected).Empty());
    uint64_t calls = 0;
    const image::Picture drawn = [&] {
      auto bind = window_->Bind();
      const uint64_t before = gfx::Stats().Batches;
      image::Picture p = names(scale);
      calls = gfx::Stats().Batches - before;
      return p;
    }();
    EXPECT_EQ(differing(drawn, expected), 0) << "at scale " << scale;
    // The world's own sprites and a few passes, not two calls for every label.
    EXPECT_LT(calls, sprites_.Labels().size()) << "at scale " << scale;
  }
}

// The layer is kept from frame to frame: labels gone since the last frame leave nothing behind.
TEST_F(CrowdNames, ANewFrameKeepsNothingOfTheLastOnesLabels) {
  for (const double scale : {1.0, 1.5}) {
    ASSERT_FALSE(InkOf(names(scale)).Empty());
    for (uint32_t id = 20; id < 44; id += 2) game.Apply(protocol::Despawn{.ID = id});
    game.Actors.Find(testing::kPlayer)->Name = "Ana María de los Ángeles";
    EXPECT_EQ(differing(names(scale), plainOrder(scale)), 0) << "at scale " << scale;
    for (uint32_t id = 21; id < 44; id += 2) game.Apply(protocol::Despawn{.ID = id});  // the player alone
    EXPECT_EQ(differing(names(scale), plainOrder(scale)), 0) << "at scale " << scale;
  }
}

class OverlayDrawing : public WorldDrawing {
 protected:
  gfx::Rect ink() {
    auto bind = window_->Bind();
    Image target = Image::New(544, 416);
    Overlays(render::Canvas(target), sans, game, stage.SceneAt(game, *shared, moment()), 0, {});
    return InkOf(gfx::ReadPixels(target));
  }
};

TEST_F(OverlayDrawing, DamageRisesTwentyPixelsASecond) {
  clientcore::Actor& self = *game.Self();
  self.Hits = {{.Amount = 12, .Kind = 0, .Age = 0}};
  const gfx::Rect young = ink();
  self.Hits[0].Age = 30;
  const gfx::Rect old = ink();
  ASSERT_FALSE(young.Empty());
  EXPECT_EQ(old.Y0, young.Y0 - 10);
  EXPECT_EQ(old.X0, young.X0);
  EXPECT_NEAR((young.X0 + young.X1) / 2.0, 272, 2);
}

TEST_F(OverlayDrawing, ABubbleEndsJustAboveTheHeadWithItsFirstLineHighest) {
  clientcore::Actor& self = *game.Self();
  self.Bubble = "aaaa";
  const gfx::Rect one = ink();
  self.Bubble = "aaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaa aaaa";  // three lines of at most 18
  const gfx::Rect three = ink();
  ASSERT_FALSE(one.Empty());
  EXPECT_EQ(three.Y0, one.Y0 - 26);
  EXPECT_EQ(three.Y1, one.Y1);
  EXPECT_LE(one.Y1, 192 - 32 + 1);  // above the point 32 pixels over the actor's tile
}

}  // namespace
}  // namespace tarvik::worldview
