// The four headings of the world and tile coordinates. A heading is a byte from a file or the
// wire and may hold any value; only 1 to 4 are headings, everything else steps nowhere.
#pragma once

#include <array>
#include <cstdint>

namespace tarvik::world {

// A tile coordinate pair, 1-based on a map.
struct Point {
  int64_t X = 0;
  int64_t Y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// North is towards smaller y, east towards larger x.
enum class Heading : uint8_t { None = 0, North = 1, East = 2, South = 3, West = 4 };

constexpr bool Valid(Heading heading) { return heading >= Heading::North && heading <= Heading::West; }

// The step of one tile in the heading; (0, 0) for anything that is not a heading.
constexpr Point Delta(Heading heading) {
  constexpr std::array<Point, 5> kDeltas = {{{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  return Valid(heading) ? kDeltas[static_cast<uint8_t>(heading)] : Point{};
}

// The tile one step from `from` in the heading. Coordinates wrap rather than overflow, so a
// value from outside never reaches undefined arithmetic.
constexpr Point Step(Heading heading, Point from) {
  const Point d = Delta(heading);
  return {static_cast<int64_t>(static_cast<uint64_t>(from.X) + static_cast<uint64_t>(d.X)),
          static_cast<int64_t>(static_cast<uint64_t>(from.Y) + static_cast<uint64_t>(d.Y))};
}

}  // namespace tarvik::world
