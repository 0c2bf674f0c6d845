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
  if (!(sheet == sheet_) || sprite.Additive != additive_ || plain != plain_ || vertices_ >= kMostVertices) {
    Flush();
    sheet_ = sheet;
    additive_ = sprite.Additive;
    plain_ = plain;
    run_ = gfx::QuadRun(canvas_.Target(), sheet_, additive_ ? gfx::Blend::Additive : gfx::Blend::SourceOver,
                        FilterFor(canvas_.LensOf(), gfx::Filter::Nearest));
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
  // The lens maps each corner to device pixels in single precision, as DrawTriangles would.
  const auto& lens = canvas_.LensOf();
  const float scale = lens ? static_cast<float>(lens->Scale) : 1;
  const float ox = lens ? static_cast<float>(lens->Origin.X) : 0;
  const float oy = lens ? static_cast<float>(lens->Origin.Y) : 0;
  std::array<gfx::Vertex, 4> quad;
  for (size_t i = 0; i < 4; ++i) {
    float red = 1, green = 1, blue = 1;
    if (sprite.Tinted) {
      const uint32_t t = sprite.Tints[i];
      red = float((t >> 16) & 0xff) / 255;
      green = float((t >> 8) & 0xff) / 255;
      blue = float(t & 0xff) / 255;
    }
    float dx = float(corners[i].X), dy = float(corners[i].Y);
    if (lens) dx = dx * scale - ox, dy = dy * scale - oy;
    quad[i] = {
        dx,     dy, float(source[i].X), float(source[i].Y), red * opacity, green * opacity, blue * opacity,
        opacity};
  }
  run_.Add(quad);
  vertices_ += 4;
}

void Quads::Flush() {
  run_ = {};
  sheet_ = {};
  vertices_ = 0;
}

void Quads::End() {
  Flush();
  canvas_ = Canvas();
}

}  // namespace tarvik::render
