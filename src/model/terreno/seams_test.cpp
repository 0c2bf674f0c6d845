#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/terreno/neighbours.h"
#include "model/terreno/paint.h"
#include "support/terrain_rules.h"

namespace tarvik::terreno {
namespace {

using testsupport::GrassMap;
using testsupport::PaintRules;

std::vector<Point> rect(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  std::vector<Point> tiles;
  for (int64_t y = y1; y <= y2; ++y)
    for (int64_t x = x1; x <= x2; ++x) tiles.push_back({x, y});
  return tiles;
}

TEST(TerrenoSeams, CutsCountEachChangedSeamOnce) {
  Rules rules;
  rules.BesideGroups = std::vector<Beside>{
      {.Group = "pasto", .Graphics = std::vector<Span>{{1, 2}}, .Right = std::vector<std::string>{"arena"}},
      {.Group = "arena",
       .Graphics = std::vector<Span>{{5, 6}},
       .Pairs = std::vector<std::array<int64_t, 3>>{{5, 6, 0}}},
  };
  rules.Terrains = std::vector<Terrain>{
      {.Edges = std::vector<Edge>{{.Blocks = std::vector<Block>{{.G1 = std::vector<int64_t>{6}}}}}}};
  const Neighbourhood* nb = rules.Neighbours();
  ASSERT_NE(nb, nullptr);
  struct Case {
    std::vector<uint32_t> before, after;  // a 3 by 2 map, row by row
    int64_t cut, counted;
  };
  const std::vector<Case> cases{
      {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, 0, 0},
      // Grass left of sand is learned; sand left of grass and sand below grass are not.
      {{1, 1, 1, 1, 1, 1}, {1, 5, 1, 1, 1, 1}, 2, 3},
      // The first column has no seam to its left, the last row none below; a gap is never counted.
      {{1, 1, 1, 1, 1, 1}, {5, 1, 1, 1, 1, 1}, 2, 2},
      {{1, 1, 1, 1, 1, 1}, {5, 0, 1, 1, 1, 1}, 1, 1},
      // Side by side within one group: cut only with a piece and no learned pair.
      {{1, 1, 1, 1, 1, 1}, {5, 6, 1, 1, 1, 1}, 3, 4},
      {{1, 1, 1, 1, 1, 1}, {6, 5, 1, 1, 1, 1}, 4, 4},
      // A graphic of no group cuts nothing.
      {{1, 1, 1, 1, 1, 1}, {9, 9, 9, 1, 1, 1}, 0, 5},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    grid::Grid map = grid::Grid::Sized(3, 2);
    std::vector<grid::Tile> snapshot;
    for (size_t t = 0; t < 6; ++t) {
      snapshot.push_back({.Layers = {cases[i].before[t]}});
      map.Set(int64_t(t % 3) + 1, int64_t(t / 3) + 1, {.Layers = {cases[i].after[t]}});
    }
    const auto seams = nb->Cuts(map, snapshot, {1, 1, 3, 2});
    EXPECT_EQ(seams.Cut, cases[i].cut) << i;
    EXPECT_EQ(seams.Counted, cases[i].counted) << i;
  }
}

// A dirt road whose plain fill cuts its own pieces' seams and whose second, sheet fill does not.
Rules seamRules(bool sheetFits) {
  Rules rules = PaintRules();
  Terrain& road = rules.Terrains->at(2);
  road.Groups = std::vector<std::string>{"tierra", "barro", "tierra"};
  road.Graphics->push_back({500, 500});
  rules.Grounds->push_back(
      {.Group = "barro", .Category = "tierra", .Sheet = std::vector<std::vector<int64_t>>{{500}}});
  for (Beside& b : *rules.BesideGroups) {
    if (b.Group != "tierra" || sheetFits) {
      b.Right->push_back("barro");
      b.Below->push_back("barro");
    }
    if (b.Group == "tierra")
      b.Pairs->erase(std::remove_if(b.Pairs->begin(), b.Pairs->end(),
                                    [](const auto& p) { return p[0] == 400 || p[1] == 400; }),
                     b.Pairs->end());
  }
  std::vector<std::string> around{"tierra", "barro"};
  if (!sheetFits) {
    // Worse still: every other column of the sheet is a piece graphic of another terrain.
    around.clear();
    rules.Grounds->back().Sheet = std::vector<std::vector<int64_t>>{{500, 501}};
    road.Graphics->back() = {500, 501};
    rules.Terrains->push_back(
        {.ID = "muro",
         .Edges = std::vector<Edge>{{.Blocks = std::vector<Block>{{.G1 = std::vector<int64_t>{501}}}}}});
  }
  rules.BesideGroups->push_back(
      {.Group = "barro", .Graphics = std::vector<Span>{{500, 501}}, .Right = around, .Below = around});
  return rules;
}

TEST(TerrenoSeams, AFillThatCutsTooManySeamsGivesWayToTheNext) {
  grid::Grid map = GrassMap(30, 30);
  const auto painted = Apply(seamRules(true), map, Paint{.Terrain = "camino", .Tiles = rect(10, 10, 19, 19)});
  ASSERT_TRUE(painted) << painted.error().Text();
  EXPECT_EQ(painted->Fill, "barro");
  EXPECT_EQ(map.At(15, 15).Layers[0], 500u);

  // The terrain's name as typed, with any white space around and accented capitals, is still the
  // terrain's name: every fill is tried.
  Rules accented = seamRules(true);
  accented.Terrains->at(2).ID = "cañada";
  for (const std::string name : {"\u00a0Cañada\u2003", "CAÑADA"}) {
    grid::Grid typed = GrassMap(30, 30);
    const auto byName = Apply(accented, typed, Paint{.Terrain = name, .Tiles = rect(10, 10, 19, 19)});
    ASSERT_TRUE(byName) << name << ": " << byName.error().Text();
    EXPECT_EQ(byName->Fill, "barro") << name;
  }

  // Naming the group tries that fill alone.
  grid::Grid plain = GrassMap(30, 30);
  const grid::Grid before = plain.Clone();
  const auto refused =
      Apply(seamRules(true), plain, Paint{.Terrain = "tierra", .Tiles = rect(10, 10, 19, 19)});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(kNoEdges));
  EXPECT_TRUE(
      refused.error().Text().starts_with("la base no tiene esos bordes: los mapas de prueba no tienen bordes "
                                         "de camino que peguen con este pasto (quedarían "))
      << refused.error().Text();
  EXPECT_TRUE(std::ranges::equal(plain.Tiles(), before.Tiles()));
}

TEST(TerrenoSeams, WhenEveryFillIsRefusedTheLeastCutOneIsReported) {
  grid::Grid map = GrassMap(30, 30);
  const grid::Grid before = map.Clone();
  const Rules rules = seamRules(false);
  std::vector<std::string> texts;
  for (const std::string name : {"tierra", "barro", "camino"}) {
    const auto painted = Apply(rules, map, Paint{.Terrain = name, .Tiles = rect(10, 10, 19, 19)});
    ASSERT_FALSE(painted) << name;
    texts.push_back(painted.error().Text());
    EXPECT_TRUE(std::ranges::equal(map.Tiles(), before.Tiles())) << name;
  }
  // Each fill alone reports its own share; both together report the smaller one.
  const auto share = [](const std::string& text) {
    const size_t at = text.find("quedarían ");
    long long cut = 0, counted = 0;
    EXPECT_EQ(std::sscanf(text.c_str() + at, "quedarían %lld de %lld", &cut, &counted), 2) << text;
    return double(cut) / double(counted);
  };
  EXPECT_NE(texts[0], texts[1]);
  EXPECT_EQ(texts[2], share(texts[0]) <= share(texts[1]) ? texts[0] : texts[1]);
}

TEST(TerrenoSeams, RulesWithoutNeighbourGroupsTakeTheFirstFill) {
  Rules rules = seamRules(false);
  rules.BesideGroups.reset();
  grid::Grid map = GrassMap(30, 30);
  const auto painted = Apply(rules, map, Paint{.Terrain = "camino", .Tiles = rect(10, 10, 19, 19)});
  ASSERT_TRUE(painted) << painted.error().Text();
  EXPECT_EQ(painted->Fill, "tierra");
}

}  // namespace
}  // namespace tarvik::terreno
