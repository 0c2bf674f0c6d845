// Vector paths for anti-aliased filling and stroking: lines, quadratic and cubic curves and
// circular arcs, in any number of sub-paths. A path whose outline (or stroke outline) passes
// 32767 points is not drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/geometry.h"

namespace tarvik::gfx {

class Path {
 public:
  enum class Verb : uint8_t { Move, Line, Quad, Cubic, Close };

  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  void QuadTo(float cx, float cy, float x, float y);
  void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
  // A tangent arc of radius r at the corner (x1, y1) toward (x2, y2): a line from the current
  // point to where the arc starts, then the arc. Degenerate corners become a line to (x1, y1).
  void ArcTo(float x1, float y1, float x2, float y2, float r);
  // An arc of the circle around (cx, cy) from angle a0 to a1 (radians, clockwise on screen
  // when a1 > a0), joined to the current point by a line.
  void Arc(float cx, float cy, float r, float a0, float a1);
  void Close();

  // Appends `other` transformed by m.
  void Add(const Path& other, const Matrix& m);

  bool Empty() const { return verbs_.empty(); }
  const std::vector<Verb>& Verbs() const { return verbs_; }
  const std::vector<PointF>& Points() const { return points_; }  // 1, 1, 2, 3 or 0 per verb

  static Path Rectangle(float x, float y, float w, float h);
  static Path Circle(float cx, float cy, float r);
  static Path RoundedRect(float x0, float y0, float x1, float y1, float radius);

 private:
  std::vector<Verb> verbs_;
  std::vector<PointF> points_;
  PointF start_, current_;
  bool open_ = false;
};

enum class FillRule : uint8_t { NonZero, EvenOdd };
enum class LineCap : uint8_t { Butt, Round, Square };
enum class LineJoin : uint8_t { Miter, Bevel, Round };

struct Stroke {
  float Width = 1;
  LineCap Cap = LineCap::Butt;
  LineJoin Join = LineJoin::Miter;
  float MiterLimit = 10;
};

struct PathOptions {
  Matrix Geo;
  Blend Mode = Blend::SourceOver;
  bool Antialias = true;
  FillRule Rule = FillRule::NonZero;
};

}  // namespace tarvik::gfx
