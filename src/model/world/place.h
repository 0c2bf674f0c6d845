// Places, tile rectangles and inclusive ranges: the small value records that maps, server data
// and particle systems embed.
#pragma once

#include <cstdint>

#include "foundation/fields/fields.h"

namespace tarvik::world {

// A map number and a tile of that map.
struct Position {
  int64_t Map = 0;
  int64_t X = 0;
  int64_t Y = 0;
  friend constexpr bool operator==(const Position&, const Position&) = default;
  static constexpr auto Fields(auto& f) {
    return f("map", &Position::Map), f("x", &Position::X), f("y", &Position::Y);
  }
};

// The columns X to X + W - 1 and the rows Y to Y + H - 1.
struct Rect {
  int64_t X = 0;
  int64_t Y = 0;
  int64_t W = 0;
  int64_t H = 0;
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
  static constexpr auto Fields(auto& f) {
    return f("x", &Rect::X), f("y", &Rect::Y), f("w", &Rect::W), f("h", &Rect::H);
  }

  // Sizes come from files: the test is written so that no sum can overflow.
  constexpr bool Holds(int64_t x, int64_t y) const { return within(x, X, W) && within(y, Y, H); }

 private:
  static constexpr bool within(int64_t v, int64_t start, int64_t size) {
    return v >= start && size > 0 &&
           static_cast<uint64_t>(v) - static_cast<uint64_t>(start) < static_cast<uint64_t>(size);
  }
};

// An inclusive range of integers; a range of 0 to 0 is written as an empty object.
struct Range {
  int64_t Min = 0;
  int64_t Max = 0;
  friend constexpr bool operator==(const Range&, const Range&) = default;
  static constexpr auto Fields(auto& f) {
    return f("min", &Range::Min, fields::kOmitZero), f("max", &Range::Max, fields::kOmitZero);
  }
};

}  // namespace tarvik::world
