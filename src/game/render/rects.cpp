/*
 * Gathers rectangles as coloured triangles, four vertices and six indices each, until Draw submits
 * them together and empties both lists.
 */
#include "game/render/rects.h"

#include <algorithm>
#include <utility>

namespace tarvik::render {

void Rects::Fill(double x, double y, double w, double h, gfx::Color c) {
  // Written as a negated test so that NaN sizes are dropped too.
  if (!(w > 0) || !(h > 0)) return;
  const auto base = static_cast<uint32_t>(vertices_.size());
  const float r = c.R / 255.f, g = c.G / 255.f, b = c.B / 255.f, a = c.A / 255.f;
  const float x0 = float(x), y0 = float(y), x1 = float(x + w), y1 = float(y + h);
  for (const auto& [px, py] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
    vertices_.push_back({.DstX = px, .DstY = py, .R = r, .G = g, .B = b, .A = a});
  }
  for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
}

void Rects::Outline(double x, double y, double w, double h, double width, gfx::Color c) {
  // Capping the edge at half of each side keeps the strips from overlapping, which would blend a
  // translucent colour twice. A 10 by 4 outline of width 3 gets t = 2, and its side strips, 0
  // high, are dropped by Fill.
  const double t = std::min({width, w / 2, h / 2});
  if (!(t > 0)) return;
  Fill(x, y, w, t, c);
  Fill(x, y + h - t, w, t, c);
  Fill(x, y + t, t, h - 2 * t, c);
  Fill(x + w - t, y + t, t, h - 2 * t, c);
}

void Rects::Draw(const Canvas& canvas) {
  if (vertices_.empty()) return;
  DrawTriangles(canvas, vertices_, indices_, gfx::Image{});  // solid: the vertices' colours
  vertices_.clear();
  indices_.clear();
}

}  // namespace tarvik::render
