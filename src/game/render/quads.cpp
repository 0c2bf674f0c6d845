#include "game/render/quads.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tarvik::render {

void Quads::Begin(const Canvas& canvas) {
  Flush();
  canvas_ = canvas;
}

void Quads::Add(const gfx::Image& sheet, const gfx::Rect& from, double x, double y, float opacity,
                const scene::Sprite& sprite) {
  const gfx::Rect r = from.Intersect(sheet.Bounds());
  if (!sheet || r.Empty()) return;
  const bool plain = !Special(sprite);
  if (!(sheet == sheet_) || sprite.Additive != additive_ || plain != plain_ ||
      vertices_.size() >= kMostVertices) {
    Flush();
    sheet_ = sheet;
    additive_ = sprite.Additive;
    plain_ = plain;
  }
  const bool stretched = sprite.DW != 0 || sprite.DH != 0;
  const double w = stretched ? sprite.DW : r.Width();
  const double h = stretched ? sprite.DH : r.Height();
  std::array<gfx::PointF, 4> corners = {gfx::PointF{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
  const std::array<gfx::PointF, 4> source = {gfx::PointF{double(r.X0), double(r.Y0)},
                                             {double(r.X0), double(r.Y1)},
                                             {double(r.X1), double(r.Y1)},
                                             {double(r.X1), double(r.Y0)}};
  if (sprite.Angle != 0) {
    const double a = sprite.Angle * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = x + w / 2, cy = y + h / 2;
    for (gfx::PointF& p : corners) {
      const double u = p.X - cx, v = p.Y - cy;
      p = {c * u - s * v + cx, s * u + c * v + cy};
    }
  }
  // Written through pointers into lists grown once per quad: this runs for every sprite.
  const size_t base = vertices_.size();
  const uint32_t m = static_cast<uint32_t>(base);
  vertices_.resize(base + 4);
  gfx::Vertex* out = vertices_.data() + base;
  for (size_t i = 0; i < 4; ++i) {
    float red = 1, green = 1, blue = 1;
    if (sprite.Tinted) {
      const uint32_t t = sprite.Tints[i];
      red = float((t >> 16) & 0xff) / 255;
      green = float((t >> 8) & 0xff) / 255;
      blue = float(t & 0xff) / 255;
    }
    out[i] = {float(corners[i].X), float(corners[i].Y), float(source[i].X), float(source[i].Y),
              red * opacity,       green * opacity,     blue * opacity,     opacity};
  }
  const size_t first = indices_.size();
  indices_.resize(first + 6);
  uint32_t* k = indices_.data() + first;
  k[0] = m, k[1] = m + 1, k[2] = m + 2, k[3] = m, k[4] = m + 2, k[5] = m + 3;
}

void Quads::Flush() {
  if (indices_.empty()) return;
  DrawTriangles(canvas_, vertices_, indices_, sheet_,
                {.Mode = additive_ ? gfx::Blend::Additive : gfx::Blend::SourceOver});
  vertices_.clear();
  indices_.clear();
  sheet_ = {};
}

void Quads::End() {
  Flush();
  canvas_ = Canvas();
}

}  // namespace tarvik::render
