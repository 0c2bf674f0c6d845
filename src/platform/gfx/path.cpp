/*
 * Records paths as a list of verbs and a flat list of points, and builds arcs, circles and rounded
 * rectangles from those verbs. open_ starts false and Close clears it; drawing with no sub-path
 * open first emits a Move, so each sub-path begins with one. Add walks both lists in step and
 * depends on the fixed number of points per verb.
 */
#include "platform/gfx/path.h"

#include <cmath>
#include <numbers>

namespace tarvik::gfx {
namespace {

PointF at(float x, float y) { return {x, y}; }

}  // namespace

void Path::MoveTo(float x, float y) {
  verbs_.push_back(Verb::Move);
  points_.push_back(at(x, y));
  start_ = current_ = at(x, y);
  open_ = true;
}

void Path::LineTo(float x, float y) {
  // With nothing to draw from, the target becomes a start point and no line is recorded.
  if (!open_) return MoveTo(x, y);
  verbs_.push_back(Verb::Line);
  points_.push_back(current_ = at(x, y));
}

void Path::QuadTo(float cx, float cy, float x, float y) {
  if (!open_) MoveTo(cx, cy);
  verbs_.push_back(Verb::Quad);
  points_.push_back(at(cx, cy));
  points_.push_back(current_ = at(x, y));
}

void Path::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  if (!open_) MoveTo(c1x, c1y);
  verbs_.push_back(Verb::Cubic);
  points_.push_back(at(c1x, c1y));
  points_.push_back(at(c2x, c2y));
  points_.push_back(current_ = at(x, y));
}

void Path::Close() {
  if (!open_) return;
  verbs_.push_back(Verb::Close);
  current_ = start_;
  open_ = false;
}

void Path::Arc(float cx, float cy, float r, float a0, float a1) {
  // Cubic pieces of at most a quarter turn each.
  const double sweep = static_cast<double>(a1) - a0;
  // A sweep of 3 radians divided by pi/2 is 1.91, so it takes two pieces of 1.5 each. The max
  // keeps one piece for a zero sweep, so the division below is never by zero.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2))));
  const double step = sweep / pieces;
  // Handle length as a share of r: a quarter turn gives 4/3 * tan(pi/8), about 0.552. A negative
  // step makes it negative, which points the handles the other way round.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = a0;
  const float sx = cx + r * static_cast<float>(std::cos(a)), sy = cy + r * static_cast<float>(std::sin(a));
  if (open_) {
    LineTo(sx, sy);
  } else {
    MoveTo(sx, sy);
  }
  for (int i = 0; i < pieces; ++i, a += step) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    CubicTo(static_cast<float>(cx + r * (ca - k * sa)), static_cast<float>(cy + r * (sa + k * ca)),
            static_cast<float>(cx + r * (cb + k * sb)), static_cast<float>(cy + r * (sb - k * cb)),
            static_cast<float>(cx + r * cb), static_cast<float>(cy + r * sb));
  }
}

void Path::ArcTo(float x1, float y1, float x2, float y2, float r) {
  if (!open_) MoveTo(x1, y1);
  const double x0 = current_.X, y0 = current_.Y;
  // Unit vectors from the corner toward both neighbours.
  double ax = x0 - x1, ay = y0 - y1, bx = x2 - x1, by = y2 - y1;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  // Also taken when no sub-path was open: current_ is then the corner itself and la is 0.
  if (r <= 0 || la == 0 || lb == 0) return LineTo(x1, y1);
  ax /= la, ay /= la, bx /= lb, by /= lb;
  const double cross = ax * by - ay * bx;
  // Rounding can carry the dot product just past 1, where acos gives NaN.
  const double angle = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));
  // Neighbours in line with the corner leave no usable arc: folded back, the tangent length runs
  // to infinity; straight on, the bisector has no length to divide by.
  if (std::abs(cross) < 1e-9 || angle < 1e-9) return LineTo(x1, y1);
  const double tangent = r / std::tan(angle / 2);  // from the corner to each tangent point
  const double px = x1 + ax * tangent, py = y1 + ay * tangent;
  const double qx = x1 + bx * tangent, qy = y1 + by * tangent;
  // The centre lies on the bisector, r / sin(angle / 2) from the corner.
  const double mx = ax + bx, my = ay + by, lm = std::hypot(mx, my);
  // For a right angle this is about 1.414 r, while tangent is r.
  const double d = r / std::sin(angle / 2);
  const double cx = x1 + mx / lm * d, cy = y1 + my / lm * d;
  const double a0 = std::atan2(py - cy, px - cx);
  double a1 = std::atan2(qy - cy, qx - cx);
  // Turn the short way round, in the direction the corner bends.
  const bool clockwise = cross < 0;
  // atan2 jumps at pi. The last corner of RoundedRect can run from pi to -pi/2; adding a full turn
  // makes that 3pi/2, a quarter turn onward.
  if (clockwise && a1 < a0) a1 += 2 * std::numbers::pi;
  if (!clockwise && a1 > a0) a1 -= 2 * std::numbers::pi;
  Arc(static_cast<float>(cx), static_cast<float>(cy), r, static_cast<float>(a0), static_cast<float>(a1));
}

void Path::Add(const Path& other, const Matrix& m) {
  size_t p = 0;
  auto next = [&] {
    PointF q = m.Apply(other.points_[p].X, other.points_[p].Y);
    ++p;
    return q;
  };
  for (Verb v : other.verbs_) {
    switch (v) {
      case Verb::Move: {
        PointF a = next();
        MoveTo(static_cast<float>(a.X), static_cast<float>(a.Y));
        break;
      }
      case Verb::Line: {
        PointF a = next();
        LineTo(static_cast<float>(a.X), static_cast<float>(a.Y));
        break;
      }
      case Verb::Quad: {
        // Declarators are evaluated left to right, so the control point is read first; as function
        // arguments the calls to next() would have no fixed order.
        PointF c = next(), a = next();
        QuadTo(static_cast<float>(c.X), static_cast<float>(c.Y), static_cast<float>(a.X),
               static_cast<float>(a.Y));
        break;
      }
      case Verb::Cubic: {
        PointF c1 = next(), c2 = next(), a = next();
        CubicTo(static_cast<float>(c1.X), static_cast<float>(c1.Y), static_cast<float>(c2.X),
                static_cast<float>(c2.Y), static_cast<float>(a.X), static_cast<float>(a.Y));
        break;
      }
      case Verb::Close:
        Close();
        break;
    }
  }
}

Path Path::Rectangle(float x, float y, float w, float h) {
  Path p;
  p.MoveTo(x, y);
  p.LineTo(x + w, y);
  p.LineTo(x + w, y + h);
  p.LineTo(x, y + h);
  p.Close();
  return p;
}

Path Path::Circle(float cx, float cy, float r) {
  Path p;
  p.Arc(cx, cy, r, 0, static_cast<float>(2 * std::numbers::pi));
  p.Close();
  return p;
}

Path Path::RoundedRect(float x0, float y0, float x1, float y1, float radius) {
  // Half of each side is the limit, so neighbouring arcs cannot overlap: 10 by 4 with radius 5
  // gives 2. At 0 each ArcTo becomes a line to its corner, leaving a plain rectangle.
  const float r = std::max(0.f, std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2}));
  Path p;
  p.MoveTo(x0 + r, y0);
  p.ArcTo(x1, y0, x1, y1, r);
  p.ArcTo(x1, y1, x0, y1, r);
  p.ArcTo(x0, y1, x0, y0, r);
  p.ArcTo(x0, y0, x1, y0, r);
  p.Close();
  return p;
}

}  // namespace tarvik::gfx
