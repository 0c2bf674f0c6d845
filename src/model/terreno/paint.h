// The terrain painter: lays a terrain of a rule set onto one map grid, over a set of tiles or
// along a route, or takes it away. It works in square blocks of the terrain's side, fills the
// inside with a ground texture, borders the shape with learned edge pieces against the ground
// around it, and refuses a fill whose pieces would cut too many learned seams.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "model/grid/grid.h"
#include "model/terreno/rules.h"

namespace tarvik::terreno {

struct Point {
  int64_t X = 0;
  int64_t Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

inline constexpr size_t kMaxPoints = 20000;

// One painting request.
struct Paint {
  std::string Terrain;       // a terrain id, or one of its groups to fill with that ground only
  std::vector<Point> Tiles;  // the area
  bool Path = false;         // every block the tiles touch, not only those they mostly cover
  std::vector<Point> Route;  // when not empty, replaces Tiles
  bool Remove = false;
  std::optional<Point> Origin;  // forces the block grid's offset
};

// What one paint did.
struct Painted {
  std::string Terrain;
  int64_t Block = 0;
  int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // tile rectangle of the painted blocks, inclusive
  int64_t Painted = 0;                     // painted blocks times k times k
  int64_t Changed = 0;
  int64_t Edges = 0;                        // blocks that needed an edge piece
  int64_t Nearest = 0;                      // of those, the ones without a piece of the exact shape
  std::string Ground;                       // group of the surrounding ground
  std::string Fill;                         // group of the fill used
  std::vector<Point> Covered;               // water tiles nearby that still hold objects
  std::map<std::string, int64_t> Replaced;  // other ground categories replaced, by category
};

// Paints one request onto the grid in place. On failure the grid is as it was.
Result<Painted> Apply(const Rules& rules, grid::Grid& grid, const Paint& request);

// The block grid that painting the named terrain over the tiles would use, before any origin.
struct BlockGrid {
  int64_t Side = 1;
  int64_t X = 0;
  int64_t Y = 0;
};
Result<BlockGrid> Blocks(const Rules& rules, const grid::Grid& grid, std::string_view terrain,
                         const std::vector<Point>& tiles);

// The tiles of a path `width` wide through the points, each leg first along the row, then along
// the column; in the order first reached, without repeats.
std::vector<Point> Route(std::span<const Point> points, int64_t width);

// A ground laid by its phases at tile (x, y): each four by four square of tiles shows the same
// choice within each cell of the pattern.
int64_t Texture(const Ground& ground, int64_t x, int64_t y);

}  // namespace tarvik::terreno
