/*
 * Builds terrain rules in memory: PaintRules fills in grounds, terrains and neighbour groups,
 * taking its border pieces from borders, which numbers them as a base graphic plus a side pattern.
 * That sum ties the parts together: SidePattern turns a mask back into the pattern that was added,
 * and the graphic ranges of the neighbour groups have to cover the same numbers. GrassMap lays the
 * first ground of those rules over a whole grid.
 */
#include "support/terrain_rules.h"

#include <string>
#include <vector>

#include "model/terreno/paint.h"

namespace tarvik::testsupport {
namespace {

using terreno::Block;
using terreno::Edge;
using terreno::Ground;
using terreno::Terrain;

// The mask made of a side pattern: bit 0 of the pattern is north (mask bit 0), then east (2),
// south (4), west (6).
uint8_t maskOf(int pattern) {
  // Sides take the even bits and corners the odd ones, so pattern 5, north and south, becomes
  // 0x11.
  uint8_t mask = 0;
  for (int side = 0; side < 4; ++side)
    if (pattern >> side & 1) mask |= uint8_t(1u << (2 * side));
  return mask;
}

// A zero in g1 or g2 leaves the matching field unset instead of storing a graphic 0, which lets
// borders make pieces for one layer alone.
Edge edge(bool in, uint8_t mask, std::string other, int64_t n, int64_t g1, int64_t g2) {
  Block v{.N = n};
  if (g1 != 0) v.G1 = std::vector<int64_t>{g1};
  if (g2 != 0) v.G2 = std::vector<int64_t>{g2};
  return Edge{.In = in, .Mask = mask, .Other = std::move(other), .Phase = 0, .Blocks = std::vector<Block>{v}};
}

// Border pieces of a block-side-1 terrain: inside pieces on layer 1 for every side pattern
// (all but the lonely one unless asked), and outside pieces on layer 2.
std::vector<Edge> borders(const std::string& other, int64_t n, int64_t in, int64_t out, bool lonely) {
  std::vector<Edge> edges;
  for (int pattern = 0; pattern < 16; ++pattern) {
    if (pattern == 0 && !lonely) continue;
    // Pattern 15 has no side facing out, so its inside pieces come from the corner loop below.
    // With `in` at 320, pattern 5 gives graphic 325 under mask 0x11.
    if (pattern != 15) edges.push_back(edge(true, maskOf(pattern), other, n, in + pattern, 0));
    // Pattern 0 touches the terrain on no side, so its outside pieces are left to the corner loop
    // too.
    if (pattern != 0) edges.push_back(edge(false, maskOf(pattern), other, n, 0, out + pattern));
  }
  // All four sides inside but a corner outside, and only corners inside from the outside: found
  // by the exact pass alone.
  for (int corners = 1; corners < 16; ++corners) {
    // Corner c sets bit 2c + 1: corners 5 gives a diagonal of 0x22, and the inside mask becomes
    // 0x77.
    uint8_t diagonal = 0;
    for (int c = 0; c < 4; ++c)
      if (corners >> c & 1) diagonal |= uint8_t(1u << (2 * c + 1));
    // A diagonal of 0xaa would make the inside mask 0xff, a block with no outside neighbour and so
    // no border. The corner pieces share one number, 16 past the base, just beyond patterns 0..15.
    if (diagonal != 0xaa) edges.push_back(edge(true, uint8_t(0x55 | diagonal), other, n, in + 16, 0));
    edges.push_back(edge(false, diagonal, other, n, 0, out + 16));
  }
  return edges;
}

}  // namespace

// Undoes maskOf and drops the corner bits: 0x11 gives 5, while 0x55 and 0x77 both give 15.
int SidePattern(uint8_t mask) {
  int pattern = 0;
  for (int side = 0; side < 4; ++side)
    if (mask >> (2 * side) & 1) pattern |= 1 << side;
  return pattern;
}

terreno::Rules PaintRules(bool lonely) {
  terreno::Rules rules;
  rules.Base = "prueba";
  rules.Grounds = std::vector<Ground>{
      {.Group = "pasto",
       .Category = "pasto",
       .Period = 1,
       .Phases = std::vector<std::vector<int64_t>>{{100, 101, 102, 103}},
       .Seen = 90},
      {.Group = "arena",
       .Category = "arena",
       .Period = 1,
       .Phases = std::vector<std::vector<int64_t>>{{200, 201}},
       .Seen = 40},
      {.Group = "agua",
       .Category = "agua",
       .Period = 1,
       .Phases = std::vector<std::vector<int64_t>>{{300}},
       .Seen = 50},
      {.Group = "tierra",
       .Category = "tierra",
       .Period = 1,
       .Phases = std::vector<std::vector<int64_t>>{{400}},
       .Seen = 20},
  };
  std::vector<Terrain> terrains;
  terrains.push_back({.ID = "agua",
                      .Groups = std::vector<std::string>{"agua"},
                      .Graphics = std::vector<terreno::Span>{{300, 399}},
                      .Block = 1,
                      .Water = true,
                      .Seen = 50,
                      .Edges = borders("pasto", 12, kShoreIn, kShoreOut, lonely)});
  // The beach meets water and grass with the same graphics, 210 and up inside, 240 and up outside.
  // `lonely` changes nothing here, since only the water's pieces depend on it.
  std::vector<Edge> beach = borders("agua", 20, 210, 240, true);
  for (Edge& e : borders("pasto", 5, 210, 240, true)) beach.push_back(std::move(e));
  terrains.push_back({.ID = "arena",
                      .Groups = std::vector<std::string>{"arena"},
                      .Graphics = std::vector<terreno::Span>{{200, 299}},
                      .Block = 1,
                      .Seen = 40,
                      .Edges = beach});
  terrains.push_back({.ID = "camino",
                      .Groups = std::vector<std::string>{"tierra"},
                      .Graphics = std::vector<terreno::Span>{{400, 499}},
                      .Block = 1,
                      .Width = 2,
                      .Seen = 20,
                      .Edges = borders("pasto", 10, 420, 460, true)});
  rules.Terrains = std::move(terrains);
  using terreno::Beside;
  // Every pair of a fill and its pieces, both ways, in both directions.
  const auto touching = [](int64_t fill, int64_t first, int64_t last) {
    // The fill joins the list, and a graphic is also paired with itself. For 320 with 321..336
    // that makes 17 members and 17 * 17 * 2 = 578 entries; 336 is the shared corner piece,
    // kShoreIn + 16.
    std::vector<int64_t> members{fill};
    for (int64_t g = first; g <= last; ++g) members.push_back(g);
    std::vector<std::array<int64_t, 3>> pairs;
    for (int64_t a : members)
      for (int64_t b : members)
        for (int64_t dir : {0, 1}) pairs.push_back({a, b, dir});
    return pairs;
  };
  const std::vector<std::string> all{"pasto", "arena", "agua", "orilla", "tierra"};
  rules.BesideGroups = std::vector<Beside>{
      {.Group = "pasto", .Graphics = std::vector<terreno::Span>{{100, 103}}, .Right = all, .Below = all},
      {.Group = "arena",
       .Graphics = std::vector<terreno::Span>{{200, 299}},
       .Right = all,
       .Below = all,
       .Pairs = touching(200, 201, 226)},
      {.Group = "agua", .Graphics = std::vector<terreno::Span>{{300, 319}}, .Right = all, .Below = all},
      {.Group = "orilla",
       .Graphics = std::vector<terreno::Span>{{320, 399}},
       .Right = all,
       .Below = all,
       .Pairs = touching(320, 321, 336)},
      {.Group = "tierra",
       .Graphics = std::vector<terreno::Span>{{400, 499}},
       .Right = all,
       .Below = all,
       .Pairs = touching(400, 420, 436)},
  };
  return rules;
}

grid::Grid GrassMap(int64_t w, int64_t h) {
  grid::Grid grid = grid::Grid::Sized(w, h);
  const terreno::Rules rules = PaintRules();
  // Takes the first ground, so grass has to stay at the front of Grounds in PaintRules.
  const terreno::Ground& grass = Items(rules.Grounds).front();
  for (int64_t y = 1; y <= grid.Height(); ++y)
    for (int64_t x = 1; x <= grid.Width(); ++x)
      grid.Set(x, y, grid::Tile{.Layers = {uint32_t(terreno::Texture(grass, x, y))}});
  return grid;
}

}  // namespace tarvik::testsupport
