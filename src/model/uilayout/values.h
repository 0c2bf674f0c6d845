// The value types that every section of the interface layout shares: areas, points, sizes,
// colours, pictures and labels, with the label placeholders and the saturating arithmetic of the
// geometry helpers. A layout's integers are unbounded, so every sum and product here saturates
// instead of overflowing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/text/numbers.h"
#include "model/uilayout/codec.h"

namespace tarvik::uilayout {

// Placeholder values by name, as the play screen supplies them to Fill.
using Values = std::map<std::string, std::string, std::less<>>;

using text::SatAdd;
using text::SatMul;
using text::SatSub;
// A float as the nearest integer that fits: nan gives 0, huge values the limits.
int64_t ClampToInt(double d);

struct Point {
  int64_t X = 0, Y = 0;
  bool operator==(const Point&) const = default;
  static constexpr auto Fields(auto& f) { return f("x", "X", &Point::X), f("y", "Y", &Point::Y); }
};

struct Size {
  int64_t Width = 0, Height = 0;
  bool operator==(const Size&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("width", "Width", &Size::Width), f("height", "Height", &Size::Height);
  }
};

// A rectangle with its corners ordered. It holds its left and top edges, not its right and
// bottom ones.
struct Rectangle {
  int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const Rectangle&) const = default;
  int64_t Width() const { return SatSub(Right, Left); }
  int64_t Height() const { return SatSub(Bottom, Top); }
  bool Holds(int64_t x, int64_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  // The rectangle with (x, y) added to both corners.
  Rectangle Moved(int64_t x, int64_t y) const;
};

// The rectangle from (left, top) to (right, bottom), corners ordered.
Rectangle Ordered(int64_t left, int64_t top, int64_t right, int64_t bottom);

// A rectangle as the file gives it (left, top, right, bottom), in any corner order.
struct Area {
  std::array<int64_t, 4> V{};
  bool operator==(const Area&) const = default;
  int64_t Left() const { return V[0]; }
  int64_t Top() const { return V[1]; }
  int64_t Right() const { return V[2]; }
  int64_t Bottom() const { return V[3]; }
  Rectangle Rect() const { return Ordered(V[0], V[1], V[2], V[3]); }
  // Any of the four numbers is not 0.
  bool IsSet() const { return V != std::array<int64_t, 4>{}; }
  // Left below right and top below bottom, as the file gives them.
  bool HasSize() const { return V[0] < V[2] && V[1] < V[3]; }
  Area Moved(int64_t x, int64_t y) const;
};

// A colour of the layout: "#rrggbb", a colour name, or empty.
using Color = std::string;

struct Rgba {
  uint8_t R = 0, G = 0, B = 0, A = 0;
  bool operator==(const Rgba&) const = default;
};
// The named colour, the "#rrggbb" colour opaque, or white for anything else (empty included).
Rgba RGBA(std::string_view color);

// A picture of the base drawn with its top-left corner at (x, y).
struct Picture {
  std::string Path;
  int64_t X = 0, Y = 0;
  std::string When;
  bool operator==(const Picture&) const = default;
  // The path with its placeholders filled; a path without "{" comes back as it is.
  std::string PathOf(const Values& values) const;
  static constexpr auto Fields(auto& f) {
    return f("path", "Path", &Picture::Path), f("x", "X", &Picture::X), f("y", "Y", &Picture::Y),
           f("when", "When", &Picture::When);
  }
};

// One line of text.
struct Label {
  std::string Text;
  int64_t X = 0, Y = 0;
  double Size = 0;
  std::string Color;
  std::string Align;
  std::string When;
  bool Bold = false;
  bool operator==(const Label&) const = default;
  std::string Fill(const Values& values) const;
  static constexpr auto Fields(auto& f) {
    return f("text", "Text", &Label::Text), f("x", "X", &Label::X), f("y", "Y", &Label::Y),
           f("size", "Size", &Label::Size), f("color", "Color", &Label::Color),
           f("align", "Align", &Label::Align), f("when", "When", &Label::When),
           f("bold", "Bold", &Label::Bold);
  }
};

// A text with every "{name}" (from a "{" to the next "}") replaced by its value, or by nothing
// when there is none; a "{" with no later "}" is kept with the rest of the text.
std::string Fill(std::string_view text, const Values& values);

}  // namespace tarvik::uilayout

template <>
struct tarvik::uilayout::codec::Codec<tarvik::uilayout::Area> {
  static Result<void> Read(json::Reader& r, const json::Value& v, uilayout::Area& into);
  static void Write(json::Writer& w, const uilayout::Area& area);
};
