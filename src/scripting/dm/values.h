// The small value types of the data model: GUI dimensions, points, colours, rectangles and tween
// settings. Plain immutable records copied by value; nothing is clamped or normalised when one is
// made, so whatever a script wrote reads back unchanged. Equality is field by field as numbers
// (NaN is unequal to itself, 0 equals -0).
#pragma once

#include <cstdint>
#include <string>

#include "scripting/dm/enums.h"

namespace tarvik::dm {

struct Vector2 {
  double X = 0, Y = 0;
  double Magnitude() const;    // without intermediate overflow
  std::string String() const;  // "X, Y"
  friend bool operator==(const Vector2&, const Vector2&) = default;
  static constexpr auto Fields(auto& f) { return f("X", &Vector2::X), f("Y", &Vector2::Y); }
};

struct UDim {
  double Scale = 0, Offset = 0;
  double Resolve(double size) const { return Scale * size + Offset; }
  std::string String() const;  // "Scale, Offset"
  friend bool operator==(const UDim&, const UDim&) = default;
};

struct UDim2 {
  UDim X, Y;
  static UDim2 FromScale(double x, double y) { return {{x, 0}, {y, 0}}; }
  static UDim2 FromOffset(double x, double y) { return {{0, x}, {0, y}}; }
  Vector2 Resolve(Vector2 size) const { return {X.Resolve(size.X), Y.Resolve(size.Y)}; }
  // Each of the four numbers a + (b - a) * t; t is not clamped.
  UDim2 Lerp(const UDim2& goal, double t) const;
  std::string String() const;  // "{X}, {Y}"
  friend bool operator==(const UDim2&, const UDim2&) = default;
};

struct Color3 {
  double R = 0, G = 0, B = 0;
  // 0xRRGGBB, each channel clamped to [0, 1] (NaN as 0), times 255, rounded half away from zero.
  uint32_t RGB() const;
  std::string String() const;  // "R, G, B"
  friend bool operator==(const Color3&, const Color3&) = default;
};

struct Rect {
  Vector2 Min, Max;
  // Closed at the minimum, open at the maximum.
  bool Contains(Vector2 p) const { return Min.X <= p.X && p.X < Max.X && Min.Y <= p.Y && p.Y < Max.Y; }
  bool Empty() const { return !(Min.X < Max.X) || !(Min.Y < Max.Y); }
  std::string String() const;  // "Min.X, Min.Y, Max.X, Max.Y"
  friend bool operator==(const Rect&, const Rect&) = default;
  static constexpr auto Fields(auto& f) { return f("Min", &Rect::Min), f("Max", &Rect::Max); }
};

// A tween's settings as scripts make them: duration, easing style and direction (the Values of
// their enum items) and a delay, all in seconds. Repeating and reversing do not exist.
struct TweenInfo {
  double Time = 1;
  double Style = 3;      // EasingStyle.Quad
  double Direction = 1;  // EasingDirection.Out
  double Delay = 0;
  // The items named by Style and Direction; Quad and Out for a number outside the list.
  EnumItem StyleItem() const;
  EnumItem DirectionItem() const;
  friend bool operator==(const TweenInfo&, const TweenInfo&) = default;
};

}  // namespace tarvik::dm
