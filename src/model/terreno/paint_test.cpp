/*
 * Tests the painter on small generated maps, mostly by painting through Apply and reading the
 * graphics back from the layers. Graphic number ranges tell the grounds apart: 100 to 103 is
 * grass, 300 to 399 water and 400 to 499 road. Refused requests are also compared with a clone
 * taken before, to show that the grid was left alone. The last tests build a tiny rule set by hand
 * and question the Painter directly, so each sighting count and mask can be followed by number.
 */
#include "model/terreno/paint.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/terreno/painter.h"
#include "support/terrain_rules.h"

namespace tarvik::terreno {
namespace {

using testsupport::GrassMap;
using testsupport::PaintRules;

// Tiles within distance r of the centre, both ends included, in row order. A radius of 6 around 20
// spans 14 to 26.
std::vector<Point> disc(int64_t cx, int64_t cy, int64_t r) {
  std::vector<Point> tiles;
  for (int64_t y = cy - r; y <= cy + r; ++y)
    for (int64_t x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) tiles.push_back({x, y});
  return tiles;
}

std::vector<Point> rect(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  std::vector<Point> tiles;
  for (int64_t y = y1; y <= y2; ++y)
    for (int64_t x = x1; x <= x2; ++x) tiles.push_back({x, y});
  return tiles;
}

bool between(uint32_t g, uint32_t first, uint32_t last) { return g >= first && g <= last; }

// Paints a pond, checks every tile of the map by what surrounds it, then removes the pond and
// expects the first map back tile for tile.
TEST(TerrenoPaint, PondOnGrassBordersEveryBlockAndRemovalGivesTheGrassBack) {
  const Rules rules = PaintRules();
  const grid::Grid grass = GrassMap(40, 40);
  grid::Grid map = grass.Clone();
  // The capital letter is deliberate input: terrain names match without regard to case, and the
  // report gives the id as the rules spell it.
  const auto painted = Apply(rules, map, Paint{.Terrain = "Agua", .Tiles = disc(20, 20, 6)});
  ASSERT_TRUE(painted) << painted.error().Text();
  EXPECT_EQ(painted->Terrain, "agua");
  EXPECT_EQ(painted->Ground, "pasto");
  EXPECT_EQ(painted->Fill, "agua");
  // Water works in blocks of one tile here, so the painted count equals the number of tiles in the
  // disc.
  EXPECT_EQ(painted->Painted, int64_t(disc(20, 20, 6).size()));
  EXPECT_EQ((std::array{painted->X1, painted->Y1, painted->X2, painted->Y2}),
            (std::array<int64_t, 4>{14, 14, 26, 26}));
  EXPECT_GT(painted->Changed, painted->Edges);
  const auto wet = [&](int64_t x, int64_t y) { return between(map.At(x, y).Layers[0], 300, 399); };
  int64_t borders = 0;
  for (int64_t y = 1; y <= 40; ++y)
    for (int64_t x = 1; x <= 40; ++x) {
      bool byLand = false, byWater = false;
      // The conditional yields one of the two flags as a reference and sets it. On the map's rim
      // this asks At for tiles one step outside, so At must accept those.
      for (const auto& [dx, dy] : kAround) (wet(x + dx, y + dy) ? byWater : byLand) = true;
      const grid::Tile t = map.At(x, y);
      // A shore has two halves. Water that touches land carries its piece on layer 1; land that
      // touches water keeps its grass there and gets the piece on layer 2. Diagonal contact counts
      // as touching.
      if (wet(x, y) && byLand) {
        ++borders;
        EXPECT_TRUE(between(t.Layers[0], testsupport::kShoreIn, testsupport::kShoreIn + 16)) << x << "," << y;
      } else if (wet(x, y)) {
        EXPECT_EQ(t.Layers[0], testsupport::kWater) << x << "," << y;
      } else if (byWater) {
        ++borders;
        EXPECT_TRUE(between(t.Layers[1], testsupport::kShoreOut + 1, testsupport::kShoreOut + 16))
            << x << "," << y;
        EXPECT_TRUE(between(t.Layers[0], 100, 103)) << t.Layers[0] << " at " << x << "," << y;
      } else {
        EXPECT_EQ(t, grass.At(x, y)) << x << "," << y;
      }
    }
  // Edges counts both halves of the shore, the wet and the dry one.
  EXPECT_EQ(painted->Edges, borders);
  EXPECT_LT(painted->Nearest, painted->Edges);  // most shapes were learned exactly

  const auto removed = Apply(rules, map, Paint{.Terrain = "agua", .Tiles = disc(20, 20, 6), .Remove = true});
  ASSERT_TRUE(removed) << removed.error().Text();
  EXPECT_TRUE(std::ranges::equal(map.Tiles(), grass.Tiles()));
}

// A lone tile has no neighbour inside and no edge learned for that shape, so Fit drops it and the
// paint fails for want of requested blocks. The second rule set includes such a piece.
TEST(TerrenoPaint, OneTilePondFailsAndLeavesTheGrid) {
  const Rules rules = PaintRules();
  grid::Grid map = GrassMap(30, 30);
  const grid::Grid before = map.Clone();
  const auto painted = Apply(rules, map, Paint{.Terrain = "agua", .Tiles = {{10, 10}}});
  ASSERT_FALSE(painted);
  EXPECT_TRUE(painted.error().Is(kNoEdges));
  EXPECT_EQ(painted.error().Text(),
            "la base no tiene esos bordes: los mapas de prueba no tienen agua de esa forma ni tan chico; "
            "pintá un área "
            "más grande y redondeada");
  EXPECT_TRUE(std::ranges::equal(map.Tiles(), before.Tiles()));
  // With a piece learned for a lonely tile the same paint goes through.
  EXPECT_TRUE(Apply(PaintRules(true), map, Paint{.Terrain = "agua", .Tiles = {{10, 10}}}));
}

// An L-shaped route with one corner. Its tiles must equal those of Route at width 2, which ties
// the rectangle sums used by Apply to the step-by-step walk.
TEST(TerrenoPaint, RoadAlongARoute) {
  const Rules rules = PaintRules();
  grid::Grid map = GrassMap(30, 30);
  const std::vector<Point> route{{5, 5}, {15, 5}, {15, 12}};
  const auto painted = Apply(rules, map, Paint{.Terrain = "camino", .Route = route});
  ASSERT_TRUE(painted) << painted.error().Text();
  const auto path = Route(route, 2);
  EXPECT_EQ(painted->Painted, int64_t(path.size()));
  for (const Point& p : path) EXPECT_TRUE(between(map.At(p.X, p.Y).Layers[0], 400, 499)) << p.X << "," << p.Y;
  // Width 2 extends downwards from the route, to rows 5 and 6, so row 4 is the first grass row
  // above the road.
  EXPECT_TRUE(between(map.At(5, 4).Layers[1], 460, 476));  // the road's border on the grass above it
  EXPECT_TRUE(between(map.At(20, 20).Layers[0], 100, 103));
}

// The lake starts at column 21 and the painted rectangle ends at 18, which leaves columns 19 and
// 20 free. Sand has to close that gap and the road has to leave it open.
TEST(TerrenoPaint, BeachReachesWaterAndOtherLandDoesNot) {
  const Rules rules = PaintRules();
  grid::Grid lake = GrassMap(40, 40);
  ASSERT_TRUE(Apply(rules, lake, Paint{.Terrain = "agua", .Tiles = rect(21, 12, 32, 28)}));
  struct Case {
    std::string terrain;
    bool reaches;
  };
  for (const Case& c : {Case{"arena", true}, Case{"camino", false}}) {
    grid::Grid map = lake.Clone();
    const auto painted = Apply(rules, map, Paint{.Terrain = c.terrain, .Tiles = rect(16, 19, 18, 21)});
    ASSERT_TRUE(painted) << c.terrain << ": " << painted.error().Text();
    const Terrain& t = *rules.FindTerrain(c.terrain);
    EXPECT_EQ(t.Holds(map.At(19, 20).Layers[0]), c.reaches) << c.terrain;
    EXPECT_EQ(t.Holds(map.At(20, 20).Layers[0]), c.reaches) << c.terrain;
    // In both cases the lake's first column must still show a water graphic.
    EXPECT_TRUE(between(map.At(21, 20).Layers[0], 300, 399)) << c.terrain;
  }
}

// Each request breaks one rule and must give the exact message. The grid is compared once at the
// end, so it covers all the refusals together.
TEST(TerrenoPaint, RequestChecks) {
  Rules rules = PaintRules();
  // A block side of 1000000 fits no map used here, which leads to the refusal for want of a whole
  // block. The terrain is added last, and so it also ends the list in the unknown-terrain message.
  rules.Terrains->push_back({.ID = "muralla",
                             .Groups = std::vector<std::string>{"pasto"},
                             .Graphics = std::vector<Span>{{900, 999}},
                             .Block = 1000000,
                             .Pieces = true});
  rules.Terrains->back().Edges =
      std::vector<Edge>{{.Other = "pasto", .Blocks = std::vector<Block>{{.N = 3}}}};
  struct Case {
    Paint request;
    std::string error;
  };
  // The oversized list repeats a tile that is on the map, so just the count can refuse it. In the
  // next case two tiles are outside, and the message names the first in request order, 0,5.
  const std::vector<Case> cases{
      {{.Terrain = "agua"}, "el área no tiene tiles"},
      {{.Terrain = "agua", .Tiles = std::vector<Point>(kMaxPoints + 1, Point{2, 2})},
       "se pintan hasta 20000 tiles por pedido"},
      {{.Terrain = "agua", .Tiles = {{3, 3}, {0, 5}, {101, 5}}}, "0,5 está fuera del mapa (100 por 100)"},
      {{.Terrain = "lava", .Tiles = {{3, 3}}},
       "la base prueba no tiene reglas de bordes para \"lava\"; se pinta: agua, arena, camino, muralla"},
      {{.Terrain = "muralla", .Tiles = {{3, 3}, {4, 4}}},
       "el área no tiene ningún bloque entero dentro del mapa"},
  };
  grid::Grid map = GrassMap(100, 100);
  EXPECT_EQ(map.W(), 0);
  const grid::Grid before = map.Clone();
  for (const Case& c : cases) {
    const auto painted = Apply(rules, map, c.request);
    ASSERT_FALSE(painted) << c.error;
    EXPECT_EQ(painted.error().Text(), c.error);
  }
  EXPECT_TRUE(std::ranges::equal(map.Tiles(), before.Tiles()));
  // Blocks still reports the side of a block larger than the map, where Apply refuses to paint it.
  const auto blocks = Blocks(rules, map, "muralla", {{3, 3}});
  ASSERT_TRUE(blocks);
  EXPECT_EQ(blocks->Side, 1000000);
  EXPECT_FALSE(Blocks(rules, map, "agua", {}));
}

// Covers how tiles become blocks of side 3, how an origin shifts the block grid, and how Blocks
// handles extreme coordinates.
TEST(TerrenoPaint, BlocksOfAnAreaAndOrigin) {
  Rules rules = PaintRules();
  // A dirt terrain in blocks of 3 whose pieces are only general ones.
  Terrain big{.ID = "tierra3",
              .Groups = std::vector<std::string>{"tierra"},
              .Graphics = std::vector<Span>{{400, 499}},
              .Block = 3};
  std::vector<Edge> edges;
  // Every one of the 256 masks gets an inside and an outside edge with 10 sightings, the number
  // the exact pass asks for. No shape can then be refused, and the test depends on the blocks
  // alone.
  for (int mask = 0; mask < 256; ++mask)
    for (bool in : {true, false})
      edges.push_back(
          {.In = in, .Mask = uint8_t(mask), .Other = "pasto", .Blocks = std::vector<Block>{{.N = 10}}});
  big.Edges = edges;
  rules.Terrains->push_back(big);
  // One tile of the block (1..3, 1..3) and five of (4..6, 1..3).
  const std::vector<Point> tiles{{1, 1}, {4, 1}, {5, 1}, {6, 1}, {4, 2}, {5, 2}};
  // Without Path, five tiles of nine cover the second block and one of nine does not cover the
  // first, so 9 tiles are painted from column 4. With Path both blocks count, 18 tiles from column
  // 1.
  for (const bool path : {false, true}) {
    grid::Grid map = GrassMap(30, 30);
    const auto painted = Apply(rules, map, Paint{.Terrain = "tierra3", .Tiles = tiles, .Path = path});
    ASSERT_TRUE(painted) << painted.error().Text();
    EXPECT_EQ(painted->X1, path ? 1 : 4);
    EXPECT_EQ(painted->Painted, path ? 18 : 9);
  }
  grid::Grid map = GrassMap(30, 30);
  // The origin lies off the grid's first block and has a negative row: 7 % 3 is 1, and -2 is
  // brought to 1 as well.
  const auto shifted = Apply(
      rules, map, Paint{.Terrain = "tierra3", .Tiles = {{10, 10}}, .Path = true, .Origin = Point{7, -2}});
  ASSERT_TRUE(shifted) << shifted.error().Text();
  // Offset (1, 1): the block of (10, 10) runs from column 8 and row 8.
  EXPECT_EQ((std::array{shifted->X1, shifted->Y1, shifted->X2, shifted->Y2}),
            (std::array<int64_t, 4>{8, 8, 10, 10}));
  // Tiles at either end of the numbers lie off the map: the block grid is the terrain's own.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  const auto far = Blocks(rules, map, "tierra3", {{kMax, kMin}, {kMin, kMax}});
  ASSERT_TRUE(far) << far.error().Text();
  EXPECT_EQ((std::array{far->Side, far->X, far->Y}), (std::array<int64_t, 3>{3, big.X, big.Y}));
}

// Checks the order of the tiles as well as the set, since the vectors are compared element by
// element.
TEST(TerrenoPaint, RouteTiles) {
  struct Case {
    std::vector<Point> points;
    int64_t width;
    std::vector<Point> path;
  };
  std::vector<Point> square;
  for (int64_t y = 4; y <= 6; ++y)
    for (int64_t x = 4; x <= 6; ++x) square.push_back({x, y});
  // Width -4 acts as width 1. In the leftward case with width 2, the first stamp gives four tiles
  // and each later step adds just its two new ones, at columns 2 and 1. No points give an empty
  // path.
  const std::vector<Case> cases{
      {{{5, 5}}, 3, square},
      {{{1, 1}, {3, 2}}, 1, {{1, 1}, {2, 1}, {3, 1}, {3, 2}}},
      {{{1, 1}, {3, 2}}, -4, {{1, 1}, {2, 1}, {3, 1}, {3, 2}}},
      {{{3, 3}, {1, 3}}, 2, {{3, 3}, {4, 3}, {3, 4}, {4, 4}, {2, 3}, {2, 4}, {1, 3}, {1, 4}}},
      {{}, 3, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Route(c.points, c.width), c.path) << c.width;
}

// On a 20 by 10 map the width of 2^40 is capped at 41, which from column 3 still reaches every
// tile: 200 in all.
TEST(TerrenoPaint, WideRouteIsBoundedByTheMap) {
  Rules rules = PaintRules();
  // The road is the third terrain of the rule set, hence index 2.
  rules.Terrains->at(2).Width = int64_t(1) << 40;
  grid::Grid map = GrassMap(20, 10);
  const auto painted = Apply(rules, map, Paint{.Terrain = "camino", .Route = {{3, 3}, {8, 3}}});
  ASSERT_TRUE(painted) << painted.error().Text();
  EXPECT_EQ(painted->Painted, 200);
}

// Covers the steps of Choose one by one: the cut at half the heaviest weight, large and zero
// weights, an empty list, and the vote between drawings.
TEST(TerrenoPaint, ChoiceOfVariants) {
  Block nine{.N = 9, .G1 = std::vector<int64_t>{1}}, two{.N = 2, .G1 = std::vector<int64_t>{2}};
  Block six{.N = 6, .G1 = std::vector<int64_t>{1}}, four{.N = 4, .G1 = std::vector<int64_t>{2}};
  std::set<const Block*> picked, wide;
  // Many columns are tried because one block gives one fixed choice. Weight 2 against 9 must not
  // come up at all, while 4 against 6 has to appear somewhere among the 64.
  for (uint32_t x = 0; x < 64; ++x) {
    picked.insert(Choose(std::vector<Weighed>{{&nine, 9}, {&two, 2}}, x, 7));
    wide.insert(Choose(std::vector<Weighed>{{&six, 6}, {&four, 4}}, x, 7));
  }
  EXPECT_EQ(picked, std::set<const Block*>{&nine});
  EXPECT_EQ(wide, (std::set<const Block*>{&six, &four}));
  // Weights whose 32-bit sum would be 0 still choose by weight; weights of 0 take the first.
  Block huge{.N = 1, .G1 = std::vector<int64_t>{1}};
  std::set<const Block*> large;
  for (uint32_t x = 0; x < 64; ++x)
    large.insert(Choose(std::vector<Weighed>{{&huge, int64_t(3) << 30}, {&six, int64_t(2) << 30}}, x, 9));
  EXPECT_EQ(large, (std::set<const Block*>{&huge, &six}));  // a 32-bit sum of 2^30 would take only the first
  EXPECT_EQ(Choose(std::vector<Weighed>{{&huge, 0}, {&six, 0}}, 3, 3), &huge);
  EXPECT_EQ(Choose({}, 1, 1), nullptr);
  // The most common drawing wins over a heavier single variant.
  Block top{.N = 5, .G2 = std::vector<int64_t>{7}};
  // `top` draws on the second layer alone, with weight 8. The other two share a first-layer
  // drawing and weigh 10 together, so one of them is chosen.
  EXPECT_EQ(Choose(std::vector<Weighed>{{&top, 8}, {&six, 6}, {&four, 4}}, 1, 1) != &top, true);
}

// With side 2 a non-empty list needs four entries, one per tile. Graphics must lie between 0 and
// 4294967295 and triggers must not exceed 255; both upper limits are tried from either side.
TEST(TerrenoPaint, VariantsThatDoNotFitATileAreLeftOut) {
  struct Case {
    Block v;
    int64_t k;
    bool layable;
  };
  const std::vector<Case> cases{
      {{.G1 = std::vector<int64_t>{1, 2, 3, 4}, .Blocked = "0100"}, 2, true},
      {{.G1 = std::vector<int64_t>{1, 2, 3}}, 2, false},
      {{.G2 = std::vector<int64_t>{1}}, 2, false},
      {{.Blocked = "01"}, 2, false},
      {{.G1 = std::vector<int64_t>{int64_t(1) << 32}}, 1, false},
      {{.G1 = std::vector<int64_t>{-1}}, 1, false},
      {{.G1 = std::vector<int64_t>{4294967295}, .Trigger = std::vector<int64_t>{255}}, 1, true},
      {{.Trigger = std::vector<int64_t>{256}}, 1, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Layable(cases[i].v, cases[i].k), cases[i].layable) << i;
}

// Period 2 makes a pattern of four cells, numbered along the rows from 0. Two of the four lists
// are empty, to check what replaces them.
TEST(TerrenoPaint, TexturesRepeatBySquares) {
  const Ground ground{.Period = 2,
                      .Phases = std::vector<std::vector<int64_t>>{{1, 2, 3, 4, 5, 6, 7}, {}, {9}, {}}};
  // Both tiles lie in the same four by four square and fall on cell 0, so the choice must be
  // equal.
  EXPECT_EQ(Texture(ground, 1, 1), Texture(ground, 3, 3));
  EXPECT_EQ(Texture(ground, 2, 1), 9);  // cell 2
  EXPECT_LE(Texture(ground, 1, 2), 7);  // cell 1 is empty: the first list serves
  std::set<int64_t> seen;
  // Steps of 8 stay on cell 0 but enter a new square each time. Of the seven graphics listed
  // there, at least three must turn up in 25 samples.
  for (int64_t x = 1; x < 200; x += 8) seen.insert(Texture(ground, x, 1));
  EXPECT_GT(seen.size(), 2u);
  EXPECT_EQ(Texture(Ground{}, 5, 5), 0);
  // The square of this period does not fit in 64 bits, so this also checks that the cell number is
  // worked out without going out of range.
  const Ground huge{.Period = int64_t(1) << 62, .Phases = std::vector<std::vector<int64_t>>{{5}, {6}}};
  EXPECT_EQ(Texture(huge, 1000, 1000), 6);  // beyond the last cell: the last
}

}  // namespace
}  // namespace tarvik::terreno

namespace tarvik::terreno {
namespace {

// Checks that painting land updates a lake it did not itself paint, which is the work of reshore.
TEST(TerrenoPaint, LandNextToALakeRelaysItsShore) {
  const Rules rules = testsupport::PaintRules();
  grid::Grid map = testsupport::GrassMap(40, 40);
  ASSERT_TRUE(Apply(rules, map, Paint{.Terrain = "agua", .Tiles = rect(15, 10, 30, 30)}));
  // The shore's west side faces grass: pattern north, east, south inside.
  EXPECT_EQ(map.At(15, 20).Layers[0], testsupport::kShoreIn + 1 + 2 + 4);
  // Sand painted over the lake's west rows becomes the water's new neighbour.
  const auto painted = Apply(rules, map, Paint{.Terrain = "arena", .Tiles = rect(10, 15, 16, 25)});
  ASSERT_TRUE(painted) << painted.error().Text();
  EXPECT_TRUE(rules.IsOf("arena", map.At(16, 20).Layers[0]));
  // The water next to it was laid again as a shore piece against what now lies west of it.
  EXPECT_TRUE(between(map.At(17, 20).Layers[0], testsupport::kShoreIn, testsupport::kShoreIn + 16));
  EXPECT_EQ(map.At(25, 20).Layers[0], testsupport::kWater);  // deep water stays
}

// A removal may drop blocks outside the request when no learned edge fits what is left of the
// shape.
TEST(TerrenoPaint, RemovingTakesAOneBlockStripWithIt) {
  const Rules rules = testsupport::PaintRules();
  grid::Grid map = testsupport::GrassMap(30, 30);
  ASSERT_TRUE(Apply(rules, map, Paint{.Terrain = "camino", .Tiles = rect(5, 5, 20, 12)}));
  // Take away all but the road's last column: the column left alone is a sliver and goes too.
  const auto removed =
      Apply(rules, map, Paint{.Terrain = "camino", .Tiles = rect(5, 5, 19, 12), .Remove = true});
  ASSERT_TRUE(removed) << removed.error().Text();
  // Column 20 was not in the removal request, yet it must show grass again on each of its rows.
  for (int64_t y = 5; y <= 12; ++y) EXPECT_TRUE(between(map.At(20, y).Layers[0], 100, 103)) << y;
}

// The tile at (11, 10) is not requested, but it lies between two requested ones and must come out
// as road.
TEST(TerrenoPaint, TwoBlocksWithAGapFillTheGap) {
  const Rules rules = testsupport::PaintRules();
  grid::Grid map = testsupport::GrassMap(30, 30);
  const auto painted = Apply(rules, map, Paint{.Terrain = "camino", .Tiles = {{10, 10}, {12, 10}}});
  ASSERT_TRUE(painted) << painted.error().Text();
  EXPECT_TRUE(rules.IsOf("camino", map.At(11, 10).Layers[0]));
}

// Both threads make the first call on a fresh rule set. Equal pointers show that they share one
// index, and joining before the comparison makes the reads of `seen` well ordered.
TEST(TerrenoRules, NeighbourIndexIsBuiltOnceAcrossThreads) {
  const Rules rules = testsupport::PaintRules();
  const Neighbourhood* seen[2] = {};
  std::thread a([&] { seen[0] = rules.Neighbours(); }), b([&] { seen[1] = rules.Neighbours(); });
  a.join();
  b.join();
  EXPECT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
}

}  // namespace
}  // namespace tarvik::terreno

namespace tarvik::terreno {
namespace {

// One terrain with edges of an inside block with the north side outside (mask 0x54 | corners).
struct EdgeFixture {
  Rules rules;
  grid::Grid map = grid::Grid::Sized(10, 10);
  explicit EdgeFixture(std::vector<Edge> edges, bool pieces = false) {
    rules.Terrains = std::vector<Terrain>{{.ID = "lava",
                                           .Graphics = std::vector<Span>{{1, 99}},
                                           .Block = 1,
                                           .Pieces = pieces,
                                           .Edges = std::move(edges)}};
    // With this single ground, the category the edges name is number 1, the value the tests pass
    // as the other side.
    rules.Grounds = std::vector<Ground>{
        {.Group = "pasto", .Category = "pasto", .Phases = std::vector<std::vector<int64_t>>{{100}}}};
  }
  // The painter works on the fixture's own grid and rules, so the fixture has to outlive it.
  Painter painter() { return Painter(rules, rules.Terrains->front(), rules.Grounds->front(), map); }
};

// One inside edge with a single variant, seen n times and drawing one graphic, so a weight in a
// result can be traced to its edge.
Edge inside(uint8_t mask, int64_t phase, int64_t n, int64_t g1) {
  return {.In = true,
          .Mask = mask,
          .Other = "pasto",
          .Phase = phase,
          .Blocks = std::vector<Block>{{.N = n, .G1 = std::vector<int64_t>{g1}}}};
}

// Graphic 7 weighs 5 * 4 in the asked phase plus 1 from phase 2, 21 in all; 9 weighs 2 * 4 = 8,
// and 8 keeps its plain 5.
TEST(TerrenoEdges, PhaseWeighsFourTimesAndSameVariantsAddUp) {
  EdgeFixture f(
      {inside(0x7c, 1, 5, 7), inside(0x7c, 2, 5, 8), inside(0x7c, 2, 1, 7), inside(0x7c, 257, 2, 9)});
  Painter p = f.painter();
  const auto ways = p.Ways(true, 0x7c, 1, 1, false);
  ASSERT_EQ(ways.size(), 3u);
  // Phase 257 is phase 1 on its low eight bits.
  EXPECT_EQ((std::vector<int64_t>{ways[0].w, ways[1].w, ways[2].w}), (std::vector<int64_t>{21, 8, 5}));
  EXPECT_EQ(Items(ways[0].v->G1).front(), 7);
  EXPECT_EQ(Items(ways[1].v->G1).front(), 9);
  // Every phase alike.
  const auto alike = p.Ways(true, 0x7c, 1, kAnyPhase, false);
  // Without a phase no sighting is multiplied, so graphic 7 has 5 + 1.
  EXPECT_EQ(alike[0].w, 6);
  // The loose pass matches on the four sides only.
  EXPECT_EQ(p.Ways(true, 0x54, 1, kAnyPhase, false).size(), 0u);
  // 0x7c and 0x54 differ in corner bits only: 0x7c & 0x55 is 0x54. The exact match therefore finds
  // nothing and the loose one finds all three.
  EXPECT_EQ(p.Ways(true, 0x54, 1, kAnyPhase, true).size(), 3u);
  EXPECT_TRUE(p.Ways(true, 0x7c, kNoCategory, kAnyPhase, false).empty());
}

// Walks EdgeFor across its limits, with the same learned mask 0x7c in each case.
TEST(TerrenoEdges, ExactPassNeedsTenSightingsOrThreeForPieces) {
  struct Case {
    int64_t n;
    bool pieces;
    uint8_t mask;
    bool found, approximate;
  };
  // Nine sightings fail both passes. Pieces lowers the exact limit to 3, but the loose pass still
  // asks for 10, so 2 find nothing. The last two masks share the sides of 0x7c and differ in
  // corners, so they get the piece marked as approximate.
  const std::vector<Case> cases{
      {10, false, 0x7c, true, false}, {9, false, 0x7c, false, true}, {3, true, 0x7c, true, false},
      {2, true, 0x7c, false, true},   {10, false, 0x54, true, true}, {10, false, 0x5c, true, true},
  };
  for (const Case& c : cases) {
    EdgeFixture f({inside(0x7c, 0, c.n, 7)}, c.pieces);
    Painter p = f.painter();
    const Choice choice = p.EdgeFor({3, 3}, true, c.mask, 1);
    EXPECT_EQ(choice.piece != nullptr, c.found) << c.n << " " << int(c.mask);
    EXPECT_EQ(choice.approximate, c.approximate) << c.n << " " << int(c.mask);
  }
}

}  // namespace
}  // namespace tarvik::terreno
