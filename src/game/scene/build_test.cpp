/*
 * Builds small scenes on a real grid and checks the resulting sprites: which graphics appear, in
 * what order, where, and with what tint, angle, opacity or label. A fixture supplies content, a
 * map and a view. Each test edits these in place, builds into the same Scene again and compares
 * the sprite list with numbers worked out by hand. Graphic, Weather and Part are called directly,
 * since they need no Scene. Sheet numbers serve as the identity of a graphic throughout, so tests
 * must keep the fixture's numbering.
 */
#include "game/scene/build.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace tarvik::scene {
namespace {

// Each graphic of the fixture is cut from a sheet of its own number plus 100, so a sprite's sheet
// tells which graphic it shows.
constexpr int64_t kGrass = 1, kTree = 2, kRoof = 3, kCoin = 4, kBody = 5, kHead = 6, kTallHead = 7,
                  kHelmet = 8, kSword = 9, kShield = 10, kSpark = 11, kFlame = 12, kPuddle = 13;

Point pos(const Sprite& s) { return {s.X, s.Y}; }

// A 20 x 20 map with the camera on tile (10, 10) and the default 17 x 13 view, which puts that
// tile at (256, 192) on screen. At this size the objects walk covers columns 1 to 20 and rows 3 to
// 20. Several tests pick their tiles from these bounds, so a change to the map or camera moves
// their expected results.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    for (auto [g, w, h] : {std::tuple{kGrass, 32, 32},
                           {kTree, 64, 96},
                           {kRoof, 32, 32},
                           {kCoin, 16, 16},
                           {kBody, 32, 48},
                           {kHead, 16, 16},
                           {kTallHead, 16, 20},
                           {kHelmet, 16, 16},
                           {kSword, 32, 32},
                           {kShield, 32, 32},
                           {kSpark, 8, 8},
                           {kFlame, 32, 32},
                           {kPuddle, 32, 32}}) {
      graphic(g, w, h);
    }
    content::Anim& a = shared_.Animations;
    // Entry 0 of each look table is a blank, because number 0 means nothing worn. Body 1 has a
    // different graphic per heading, so the graphic drawn tells which heading index was used;
    // kBody stands at index 2, that of heading 3 and of headings outside 1 to 4.
    a.Bodies = {{}, {.Walk = {kRoof, kTree, kBody, kGrass}, .HeadX = 0, .HeadY = -30}};
    a.Heads = {{}, {kHead, kHead, kHead, kHead}, {kTallHead, kTallHead, kTallHead, kTallHead}};
    a.Helmets = {{}, {kHelmet, kHelmet, kHelmet, kHelmet}};
    a.Weapons = {{}, {kSword, kSword, kSword, kSword}};
    a.Shields = {{}, {kShield, kShield, kShield, kShield}};
    a.FXs = {{}, {.Graphic = kFlame, .OffX = 2, .OffY = -4, .Additive = true, .Opacity = 0.75f}};
    grid_ = grid::Grid::Sized(20, 20);
    // The default shape is copied before it is altered, so the nonzero drop applies to this grid
    // alone.
    auto shape = std::make_shared<grid::Shape>(grid::DefaultShape());
    shape->Heads.TallDrop = 3;
    grid_.SetShape(shape);
    view_ = {.Shared = &shared_, .Grid = &grid_, .X = 10, .Y = 10};
  }

  void graphic(int64_t g, int64_t w, int64_t h) {
    // No frames are given, so these graphics look the same at every tick. The source X equals the
    // graphic's number.
    shared_.Animations.Graphics[g] = {.Sheet = g + 100, .X = g, .Y = 0, .W = w, .H = h};
  }
  // Reads the tile, changes one layer and writes it back, so earlier calls for the same cell keep
  // their layers and trigger.
  void layer(int64_t x, int64_t y, size_t i, uint32_t g) {
    grid::Tile t = grid_.At(x, y);
    t.Layers[i] = g;
    grid_.Set(x, y, t);
  }
  void trigger(int64_t x, int64_t y, uint8_t trig) {
    grid::Tile t = grid_.At(x, y);
    t.Trigger = trig;
    grid_.Set(x, y, t);
  }
  // The sheets of the built sprites, labels as 0.
  std::vector<int64_t> sheets() {
    // Every call builds again. The helper below and the scene's own lists show the state of the
    // latest call, so a test must call this after changing its input.
    Build(view_, scene_);
    std::vector<int64_t> out;
    for (const Sprite& s : scene_.Sprites()) out.push_back(s.Sheet == 0 ? 0 : s.Sheet - 100);
    return out;
  }
  // The sprites of one graphic in drawing order, taken from the last build without starting a new
  // one.
  std::vector<Sprite> of(int64_t g) {
    std::vector<Sprite> out;
    for (const Sprite& s : scene_.Sprites()) {
      if (s.Sheet == g + 100) out.push_back(s);
    }
    return out;
  }

  content::Shared shared_;
  grid::Grid grid_;
  // Points at the two members above and views lists owned by the tests, so edits to any of them
  // count at the next build.
  View view_;
  Scene scene_;
};

TEST_F(SceneTest, ViewSizeAndScreenPositions) {
  grid::Grid plain = grid::Grid::Sized(30, 30);
  View v{.Grid = &plain, .X = 10, .Y = 10, .OffX = 5, .OffY = -3};
  EXPECT_EQ(v.Size(), (ViewSize{17, 13}));
  // Half of 17 columns is 8 and half of 13 rows is 6, so the camera's tile starts at 8 * 32 = 256
  // and 6 * 32 = 192. The view offset is subtracted, which turns -3 into +3.
  EXPECT_EQ(v.ScreenOf(10, 10), (Point{256 - 5, 192 + 3}));
  EXPECT_EQ(v.Pixels(), (ViewSize{544, 416}));
  auto wide = std::make_shared<grid::Shape>(grid::DefaultShape());
  wide->View = {21, 15};
  plain.SetShape(wide);
  EXPECT_EQ(v.Size(), (ViewSize{21, 15}));
  v.Cols = 5;
  EXPECT_EQ(v.Size(), (ViewSize{21, 15})) << "both sides must be given";
  v.Rows = 3;
  EXPECT_EQ(v.Size(), (ViewSize{5, 3}));
  // Without a grid the size comes from the default shape.
  EXPECT_EQ(View{}.Size(), (ViewSize{17, 13}));
}

TEST_F(SceneTest, GraphicsResolveThroughOneStepOfFrames) {
  shared_.Animations.Graphics[50] = {.Frames = {kGrass, kTree, kRoof}, .Speed = 4};
  shared_.Animations.Graphics[51] = {.Frames = {kGrass, kTree}, .Speed = 0};
  shared_.Animations.Graphics[52] = {.Frames = {50}};  // a frame is not resolved through its own frames
  shared_.Animations.Graphics[53] = {.Sheet = 0, .W = 32, .H = 32};
  struct Case {
    int64_t graphic, tick, want;
  };
  // With Speed 4 each of the three frames lasts four ticks: 0 to 3, 4 to 7, 8 to 11, and tick 12
  // starts over. With Speed 0 the frame changes at each tick.
  for (Case c : {Case{50, 0, kGrass},
                 {50, 3, kGrass},
                 {50, 4, kTree},
                 {50, 7, kTree},
                 {50, 8, kRoof},
                 {50, 11, kRoof},
                 {50, 12, kGrass},
                 {50, -9, kGrass},
                 {51, 1, kTree},
                 {51, 2, kGrass},
                 {kTree, 99, kTree}}) {
    // This call neither centres nor culls, so the position must come back exactly as given.
    auto s = Graphic(shared_, c.graphic, c.tick, 7, 8);
    ASSERT_TRUE(s.has_value()) << c.graphic << " at " << c.tick;
    EXPECT_EQ(s->Sheet, c.want + 100) << c.graphic << " at " << c.tick;
    EXPECT_EQ((Point{s->X, s->Y}), (Point{7, 8}));
  }
  // Four ways to get nothing: 0 is refused before any lookup, 52 stops at a frame that has no
  // sheet itself, 53 has sheet 0, and 999 is not in the content.
  for (int64_t none : {0, 52, 53, 999}) EXPECT_FALSE(Graphic(shared_, none, 0, 0, 0).has_value()) << none;
}

TEST_F(SceneTest, AnimatedTilesFollowTheTickFromBuildToBuild) {
  shared_.Animations.Graphics[50] = {.Frames = {kGrass, kTree}, .Speed = 4};
  layer(10, 10, 0, 50);
  layer(11, 10, 0, kPuddle);
  // The ticks also run backwards, from 8 to 5. The Scene remembers lookups by number, and only
  // within one build, while the frame is chosen from the tick at each resolve, so no earlier frame
  // may linger.
  for (auto [tick, want] : {std::pair{0, kGrass}, {4, kTree}, {8, kGrass}, {5, kTree}}) {
    view_.Tick = tick;
    EXPECT_EQ(sheets(), (std::vector<int64_t>{want, kPuddle})) << tick;
  }
}

TEST_F(SceneTest, CentredGraphicsSitOnTheirTileAndAreCulled) {
  layer(10, 10, 2, kGrass);  // objects, centred
  layer(2, 4, 2, kTree);     // the view's top-left tile: (0, 0) in the view
  layer(1, 10, 2, kGrass);   // one tile left of the view: reaches nothing
  sheets();
  ASSERT_EQ(of(kGrass).size(), 1u);
  // A 32 x 32 graphic exactly fills a tile, so centring does not move it.
  EXPECT_EQ(pos(of(kGrass)[0]), (Point{256, 192}));
  ASSERT_EQ(of(kTree).size(), 1u);
  // The tree is 64 x 96: x is 0 + 16 - 32 = -16 and y is 0 + 32 - 96 = -64. Its right edge at 48
  // and bottom edge at 32 still reach into the view. The grass on tile (1, 10) is walked too, but
  // its right edge lies at exactly 0, which counts as outside.
  EXPECT_EQ(pos(of(kTree)[0]), (Point{-16, -64}));
}

TEST_F(SceneTest, PassesComeInDrawingOrder) {
  layer(10, 10, 0, kGrass);
  layer(11, 10, 0, kGrass);
  layer(10, 10, 1, kPuddle);  // second ground layer: after all of the first
  layer(10, 10, 2, kTree);
  layer(10, 10, 3, kRoof);
  // Items of two cells are interleaved: the first and third share (10, 10) and must stay in that
  // order, ahead of the actor and the tree there. The item of (11, 10) comes only after the whole
  // of the first cell. The view holds spans, so these lists must outlive the build.
  const std::vector<Item> items = {{10, 10, kCoin}, {11, 10, kSpark}, {10, 10, kSpark}};
  const std::vector<Actor> actors = {{.X = 10, .Y = 10, .Body = 1}};
  const particles::ParticleSystem sys;
  const std::vector<particles::Particle> dots = {{0, 0, kSpark, 0}};
  const std::vector<GroundAura> auras = {{12, 10, {&sys, dots}}};
  const std::vector<Point> at = {{40, 40}};
  view_.Items = items;
  view_.Actors = actors;
  view_.Auras = auras;
  view_.Weather = Aura{&sys, dots};
  view_.WeatherAt = at;
  EXPECT_EQ(sheets(), (std::vector<int64_t>{kGrass, kGrass, kPuddle, kCoin, kSpark, kBody, kTree, kSpark,
                                            kSpark, kRoof, kSpark}));
}

// The weather alone: its particles at every point, centred on their spot and culled against the
// picture, with the graphics resolved at the given tick.
TEST_F(SceneTest, WeatherAloneAtEveryPointCulledToThePicture) {
  shared_.Animations.Graphics[50] = {.Frames = {kSpark, kCoin}, .Speed = 4};
  const particles::ParticleSystem sys;
  const std::vector<particles::Particle> drops = {{0, 0, 50, 0}, {-300, 0, kSpark, 0}};
  const std::vector<Point> at = {{100, 10}, {600, 10}};
  // Starts with a leftover sprite, which the call must clear.
  std::vector<Sprite> out = {Sprite{}};
  const std::span<const Sprite> got = Weather(shared_, {&sys, drops}, at, 4, {700, 50}, out);
  std::vector<std::pair<int64_t, Point>> seen;
  for (const Sprite& s : got) seen.emplace_back(s.Sheet - 100, pos(s));
  // an 8-pixel spark sits 12 right of and 24 below its point; the 16-pixel coin 8 and 16
  EXPECT_EQ(seen, (std::vector<std::pair<int64_t, Point>>{
                      {kCoin, {108, 26}}, {kCoin, {608, 26}}, {kSpark, {312, 34}}}));
  // An aura without a system draws nothing. This call also clears `out`, which `got` views, so the
  // earlier result had to be copied into `seen` first.
  EXPECT_TRUE(Weather(shared_, {}, at, 0, {700, 50}, out).empty());
}

TEST_F(SceneTest, RoofsOfTheBuildingUnderThePlayerVanish) {
  layer(3, 5, 3, kRoof);    // next to trigger 130: hidden
  layer(7, 5, 3, kRoof);    // next to trigger 131: kept
  layer(15, 15, 3, kRoof);  // no roof trigger around: kept
  trigger(4, 5, 130);
  trigger(8, 6, 131);
  struct Case {
    uint8_t camera;
    size_t roofs;
  };
  // Trigger 130 is a roof group and hides only the roof beside its own number. Triggers 2 and 22
  // are under a roof but in no group, so all roofs go. Triggers 3 and 0 hide none.
  for (Case c : {Case{130, 2}, Case{2, 0}, Case{22, 0}, Case{3, 3}, Case{0, 3}}) {
    trigger(10, 10, c.camera);
    sheets();
    EXPECT_EQ(of(kRoof).size(), c.roofs) << int(c.camera);
  }
  trigger(10, 10, 130);
  sheets();
  // Of the two roofs left, the one on row 5 is drawn before the one on row 15.
  EXPECT_EQ(of(kRoof)[0].X, view_.ScreenOf(7, 5).X);
}

TEST_F(SceneTest, ActorsWearTheirLookByHeading) {
  // Heading 9 is outside 1 to 4 and falls back to index 2, the kBody entry.
  std::vector<Actor> actors = {{.X = 10,
                                .Y = 10,
                                .OffX = 4,
                                .Heading = 9,
                                .Walk = 3,
                                .Body = 1,
                                .Head = 2,
                                .Helmet = 1,
                                .Weapon = 1,
                                .Shield = 1,
                                .Name = "Ana",
                                .Guild = "Oaks",
                                .NameColor = {1, 2, 3, 255}}};
  // The view sees this vector's elements in place, so later edits to actors[0] take effect without
  // setting the span again.
  view_.Actors = actors;
  EXPECT_EQ(sheets(), (std::vector<int64_t>{kBody, kTallHead, kHelmet, kSword, kShield, 0, 0}));
  const Point at = view_.ScreenOf(10, 10);
  // The tall head drops 3 pixels; the helmet stays where a short head would be.
  EXPECT_EQ(of(kTallHead)[0].Y, at.Y - 30 + 32 - 20 + 3);
  // Both are centred on the head offset: the helmet gets 32 - 16 and the tall head 32 - 20 + 3,
  // one pixel higher.
  EXPECT_EQ(of(kHelmet)[0].Y, at.Y - 30 + 32 - 16);
  EXPECT_EQ(of(kBody)[0].X, at.X + 4);
  ASSERT_EQ(scene_.Labels().size(), 2u);
  EXPECT_EQ(scene_.Labels()[0].Text, "Ana");
  EXPECT_EQ(scene_.Labels()[1].Text, "<Oaks>");
  EXPECT_EQ(scene_.Labels()[1].Line, 1);
  // Index 5 follows the five pictures of the look. The reference is good only until the next build
  // refills the list.
  const Sprite& name = scene_.Sprites()[5];
  // A label is anchored at the middle of the tile's bottom edge, 16 across and 32 down, and moves
  // with the walk offset of 4.
  EXPECT_EQ(pos(name), (Point{at.X + 4 + 16, at.Y + 32}));
  EXPECT_EQ(scene_.LabelOf(name)->Color, (Rgba{1, 2, 3, 255}));

  for (auto [heading, body] : {std::pair{1, kRoof}, {2, kTree}, {4, kGrass}, {0, kBody}, {-1, kBody}}) {
    actors[0].Heading = heading;
    EXPECT_EQ(sheets()[0], body) << heading;
  }
  actors[0].Heading = 3;
  actors[0].Head = 1;  // a short head drops nothing
  sheets();
  EXPECT_EQ(of(kHead)[0].Y, of(kHelmet)[0].Y);

  actors[0].Head = 0;  // no head: no helmet, weapon or shield
  EXPECT_EQ(sheets(), (std::vector<int64_t>{kBody, 0, 0}));
  actors[0].Head = 77;  // outside the table
  EXPECT_EQ(sheets(), (std::vector<int64_t>{kBody, 0, 0}));

  actors[0].Name = {};  // the guild line goes under a name, never on its own
  EXPECT_EQ(sheets(), (std::vector<int64_t>{kBody}));
  EXPECT_TRUE(scene_.Labels().empty());
}

TEST_F(SceneTest, HiddenBodiesStillShowEffectsAurasAndNames) {
  const particles::ParticleSystem sys;
  const std::vector<particles::Particle> dots = {{0, 0, kSpark, 0}};
  const std::vector<Aura> auras = {{&sys, dots}};
  std::vector<Actor> actors = {{.X = 10,
                                .Y = 10,
                                .Body = 1,
                                .Head = 1,
                                .FX = 1,
                                .FXTicks = 5,
                                .Invisible = true,
                                .Auras = auras,
                                .Name = "Eve"}};
  view_.Actors = actors;
  EXPECT_EQ(sheets(), (std::vector<int64_t>{kFlame, kSpark, 0}));
  // Copied because the helper returns a temporary vector; a reference into it would dangle.
  const Sprite flame = of(kFlame)[0];
  EXPECT_TRUE(flame.Translucent);
  EXPECT_TRUE(flame.Additive);
  EXPECT_EQ(flame.Opacity, 0.75f);
  EXPECT_EQ(flame.X, view_.ScreenOf(10, 10).X + 2);

  // Assigning a whole actor puts the unnamed fields back to their defaults, so the invisibility
  // and aura from above are gone.
  actors[0] = {.X = 10, .Y = 10, .Body = 0, .FX = 1, .Name = "Eve"};
  EXPECT_EQ(sheets(), (std::vector<int64_t>{kFlame, 0}));
  actors[0] = {.X = 10, .Y = 10, .Body = 40, .FX = 40};  // numbers beyond the tables
  EXPECT_EQ(sheets(), (std::vector<int64_t>{}));

  actors[0] = {.X = 10, .Y = 10, .Body = 1, .Fade = 0.4f};
  sheets();
  EXPECT_EQ(of(kBody)[0].Opacity, 0.4f);
}

// Sizes and offsets from content and the wire may be anything a 64-bit number holds: positions
// saturate, so what lies beyond the view is culled and what reaches into it keeps its true place.
TEST_F(SceneTest, NumbersAtTheEndsOfTheRangeSaturate) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max(),
                    kMin32 = std::numeric_limits<int32_t>::min();
  const content::Anim original = shared_.Animations;
  const std::vector<int64_t> dressed = {kBody, kHead, kHelmet, kSword, kShield, 0};
  // The helmet shares the head's offset, so both leave the view together, while weapon and shield
  // hang on the body's position and stay.
  const std::vector<int64_t> headless = {kBody, kSword, kShield, 0};
  // Culling works on 64-bit positions before they are narrowed. A head offset of -2^32 shows why:
  // its low 32 bits are all zero, so narrowing first would put the head back in view. Labels are
  // not culled, hence the lone 0 for the walk offsets, with X clamped to the nearest 32-bit value.
  const struct {
    const char* what;
    std::function<void(content::Anim&, grid::Shape&, Actor&)> change;
    std::vector<int64_t> sheets;
    int32_t labelX;  // 0: not looked at
  } cases[] = {
      {"as it is", [](content::Anim&, grid::Shape&, Actor&) {}, dressed, 0},
      {"body height -2^63",
       [](content::Anim& a, grid::Shape&, Actor&) { a.Graphics[kBody].H = kMin; },
       {kHead, kHelmet, kSword, kShield, 0},
       0},
      {"body height -2^63 + 1",
       [](content::Anim& a, grid::Shape&, Actor&) { a.Graphics[kBody].H = kMin + 1; },
       {kHead, kHelmet, kSword, kShield, 0},
       0},
      {"body width -2^63",
       [](content::Anim& a, grid::Shape&, Actor&) { a.Graphics[kBody].W = kMin; },
       {kHead, kHelmet, kSword, kShield, 0},
       0},
      {"body 2^63 - 1 square",
       [](content::Anim& a, grid::Shape&, Actor&) { a.Graphics[kBody].W = a.Graphics[kBody].H = kMax; },
       dressed, 0},
      {"head y 2^63 - 1", [](content::Anim& a, grid::Shape&, Actor&) { a.Bodies[1].HeadY = kMax; }, headless,
       0},
      {"head y -2^63", [](content::Anim& a, grid::Shape&, Actor&) { a.Bodies[1].HeadY = kMin; }, headless, 0},
      {"head x 2^31", [](content::Anim& a, grid::Shape&, Actor&) { a.Bodies[1].HeadX = int64_t{1} << 31; },
       headless, 0},
      {"head x -2^32",
       [](content::Anim& a, grid::Shape&, Actor&) { a.Bodies[1].HeadX = -(int64_t{1} << 32); }, headless, 0},
      {"tall drop 2^63 - 1",
       [](content::Anim&, grid::Shape& s, Actor& actor) {
         s.Heads.TallDrop = kMax;
         actor.Head = 2;
       },
       {kBody, kHelmet, kSword, kShield, 0},
       0},
      {"effect offset 2^63 - 1",
       [](content::Anim& a, grid::Shape&, Actor& actor) {
         a.FXs[1].OffY = kMax;
         actor.FX = 1;
       },
       dressed, 0},
      {"walk offset 2^63 - 1",
       [](content::Anim&, grid::Shape&, Actor& actor) { actor.OffX = kMax; },
       {0},
       kMax32},
      {"walk offset -2^63",
       [](content::Anim&, grid::Shape&, Actor& actor) { actor.OffX = kMin; },
       {0},
       kMin32},
      {"walk counter -2^63", [](content::Anim&, grid::Shape&, Actor& actor) { actor.Walk = kMin; }, dressed,
       0},
      {"walk counter 2^63 - 1", [](content::Anim&, grid::Shape&, Actor& actor) { actor.Walk = kMax; },
       dressed, 0},
  };
  for (const auto& c : cases) {
    // A case may alter the content, the shape or the actor, so all three are made afresh and no
    // case inherits another's extremes.
    shared_.Animations = original;
    std::vector<Actor> actors = {
        {.X = 10, .Y = 10, .Body = 1, .Head = 1, .Helmet = 1, .Weapon = 1, .Shield = 1, .Name = "Ana"}};
    auto own = std::make_shared<grid::Shape>(grid::DefaultShape());
    c.change(shared_.Animations, *own, actors[0]);
    grid_.SetShape(own);
    view_.Actors = actors;
    EXPECT_EQ(sheets(), c.sheets) << c.what;
    for (const Sprite& s : scene_.Sprites()) {
      if (s.IsLabel() && c.labelX != 0) {
        EXPECT_EQ(s.X, c.labelX) << c.what;
      }
    }
  }

  // A body of the largest size that reaches into the view is drawn where its corner is, clamped.
  shared_.Animations = original;
  content::Graphic& body = shared_.Animations.Graphics[kBody];
  body.W = body.H = kMax;
  std::vector<Actor> actors = {{.X = 10, .Y = 10, .Body = 1}};
  view_.Actors = actors;
  sheets();
  ASSERT_EQ(of(kBody).size(), 1u);
  const Sprite big = of(kBody)[0];
  // Centring moves the corner to about -2^62 across and 224 - (2^63 - 1) down, yet the bottom edge
  // still lands at 224, inside the view. All four numbers then clamp to the 32-bit limits.
  EXPECT_EQ((std::array{big.X, big.Y, big.W, big.H}), (std::array{kMin32, kMin32, kMax32, kMax32}));
}

TEST_F(SceneTest, ParticlesAreTintedTurnedAndStretched) {
  particles::ParticleSystem sys{.Additive = true, .Tints = {0, 0x112233, 0, 0}, .ResizeW = 10, .ResizeH = 20};
  // The third particle has graphic 0, which resolves to nothing and is skipped. The other two give
  // two sprites each while a resize is set, the stretched one directly before the ordinary one.
  const std::vector<particles::Particle> dots = {{5, 6, kSpark, 90}, {0, 0, kSpark, 400}, {0, 0, 0, 0}};
  const std::vector<GroundAura> auras = {{10, 10, {&sys, dots}}};
  view_.Auras = auras;
  sheets();
  const std::vector<Sprite> s = of(kSpark);
  ASSERT_EQ(s.size(), 4u);
  const Point at = view_.ScreenOf(10, 10);
  // The stretched sprite first: not centred, width from ResizeH, tints as stored.
  EXPECT_EQ(pos(s[0]), (Point{at.X + 5, at.Y + 6}));
  EXPECT_EQ((std::pair{s[0].DW, s[0].DH}), (std::pair{20, 10}));
  EXPECT_EQ(s[0].Tints, sys.Tints);
  // A particle angle from above 0 up to 360 is turned by a further 180, so 90 becomes 270.
  EXPECT_EQ(s[0].Angle, 270);
  // Then the ordinary one, centred, with zero tints made white.
  EXPECT_EQ(pos(s[1]), (Point{at.X + 5 + 12, at.Y + 6 + 24}));
  EXPECT_EQ(s[1].DW, 0);
  EXPECT_EQ(s[1].Tints, (std::array<uint32_t, 4>{0xffffff, 0x112233, 0xffffff, 0xffffff}));
  EXPECT_TRUE(s[1].Tinted && s[1].Additive);
  EXPECT_EQ(s[3].Angle, 0) << "an angle above 360 is not turned";

  sys.ResizeW = sys.ResizeH = 0;
  sheets();
  // With both resize values at 0 the stretched copies disappear, leaving one sprite per particle.
  EXPECT_EQ(of(kSpark).size(), 2u);
  view_.Auras = {};
  const std::vector<GroundAura> empty = {{10, 10, {nullptr, dots}}};
  view_.Auras = empty;
  EXPECT_TRUE(sheets().empty());
}

TEST_F(SceneTest, ThingsOutsideTheWalkAreNotDrawn) {
  // Row 1 lies above the objects walk, which starts at row 3; the last two items are off the map.
  const std::vector<Item> items = {{10, 1, kCoin}, {10, 10, kCoin}, {999, 999, kCoin}, {-5, 3, kCoin}};
  // The actor on row 19 is walked but culled, as its body starts at y = 480 + 32 - 48 = 464, below
  // the 416-pixel view. The one on row 0 is outside the walk.
  const std::vector<Actor> actors = {{.X = 10, .Y = 19, .Body = 1}, {.X = 10, .Y = 0, .Body = 1}};
  view_.Items = items;
  view_.Actors = actors;
  EXPECT_EQ(sheets(), (std::vector<int64_t>{kCoin}));
  View none = view_;
  none.Grid = nullptr;
  // Build empties the scene before it notices the missing grid, so the coin of the previous build
  // must not survive.
  Build(none, scene_);
  EXPECT_TRUE(scene_.Sprites().empty());
}

TEST_F(SceneTest, PartsOfAMapAreClipped) {
  layer(1, 1, 0, kGrass);
  layer(2, 1, 2, kTree);
  layer(1, 1, 3, kRoof);
  layer(2, 2, 0, kGrass);
  std::vector<Sprite> out;
  // The rectangle is clipped to tiles 1 and 2 each way, with 3 excluded, giving 2 * 32 = 64 pixels
  // per side. Both ground tiles come before the tree, although the tree's tile is on an earlier
  // row than the second one.
  EXPECT_EQ(Part(shared_, grid_, {-3, -3, 3, 3}, out), (ViewSize{64, 64}));
  std::vector<int64_t> got;
  for (const Sprite& s : out) got.push_back(s.Sheet - 100);
  EXPECT_EQ(got, (std::vector<int64_t>{kGrass, kGrass, kTree, kRoof}));
  // The clipped corner (1, 1) is pixel (0, 0), so tile (2, 2) starts one tile in.
  EXPECT_EQ(pos(out[1]), (Point{32, 32}));
  // Wholly beyond the map: the size is zero and the sprites of the previous call are cleared.
  EXPECT_EQ(Part(shared_, grid_, {30, 30, 40, 40}, out), (ViewSize{0, 0}));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace tarvik::scene
