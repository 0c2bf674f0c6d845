/*
 * Turns sprites into textured quads and appends them to one open run for as long as they can share
 * it. Begin fixes the canvas and its lens, Add chooses the run and then takes either a short
 * upright path or a general one with computed corners, and End lets go of the run, sheet and
 * canvas. Add therefore belongs between Begin and End.
 */
#include "game/render/quads.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tarvik::render {
namespace {

// A corner's tint (0xRRGGBB) as colour factors.
struct Tint {
  float Red = 1, Green = 1, Blue = 1;
  static Tint Of(uint32_t t) {
    return {float((t >> 16) & 0xff) / 255, float((t >> 8) & 0xff) / 255, float(t & 0xff) / 255};
  }
};

// Colours are premultiplied: tint 0x0000ff at opacity 0.5 gives factors (0, 0, 0.5, 0.5).
gfx::ColorBytes tinted(uint32_t tint, float opacity) {
  const Tint t = Tint::Of(tint);
  return gfx::ColorBytes::Of(t.Red * opacity, t.Green * opacity, t.Blue * opacity, opacity);
}

}  // namespace

void Quads::Begin(const Canvas& canvas) {
  Flush();
  canvas_ = canvas;
  const auto& lens = canvas_.LensOf();
  lensed_ = lens.has_value();
  scale_ = lens ? static_cast<float>(lens->Scale) : 1;
  originX_ = lens ? static_cast<float>(lens->Origin.X) : 0;
  originY_ = lens ? static_cast<float>(lens->Origin.Y) : 0;
}

void Quads::Add(const gfx::Image& sheet, const gfx::Rect& from, double x, double y, float opacity,
                const scene::Sprite& sprite) {
  const bool same = sheet == sheet_;
  const gfx::Rect bounds = same ? sheetBounds_ : sheet.Bounds();
  const gfx::Rect r = from.Intersect(bounds);
  // This comes before any flush, so a quad with nothing to show does not break the batch. It also
  // turns away an empty sheet, for which the remembered bounds may be out of date after Flush.
  if (!sheet || r.Empty()) return;
  const bool plain = !Special(sprite);
  // Flush empties sheet_, so the first real sheet after Begin opens a run on the new canvas.
  if (!same || sprite.Additive != additive_ || plain != plain_ || vertices_ >= kMostVertices) {
    Flush();
    sheet_ = sheet;
    sheetBounds_ = bounds;
    additive_ = sprite.Additive;
    plain_ = plain;
    run_ = gfx::QuadRun(canvas_.Target(), sheet_, additive_ ? gfx::Blend::Additive : gfx::Blend::SourceOver,
                        FilterFor(canvas_.LensOf(), gfx::Filter::Nearest));
  }
  vertices_ += 4;
  if (sprite.Angle == 0 && sprite.DW == 0 && sprite.DH == 0 && !(opacity > 1)) {
    // Most of a frame's sprites: upright at their own size, no colour factor above 1.
    const gfx::PointF a = toDevice(x, y), b = toDevice(x + r.Width(), y + r.Height());
    run_.AddUpright(float(a.X), float(a.Y), float(b.X), float(b.Y), r, coloursOf(sprite, opacity));
    return;
  }
  // Setting only one of DW and DH still counts as stretched; the other side is then 0 and the quad
  // has no area.
  const bool stretched = sprite.DW != 0 || sprite.DH != 0;
  const double w = stretched ? sprite.DW : r.Width();
  const double h = stretched ? sprite.DH : r.Height();
  // Corners run top-left, bottom-left, bottom-right, top-right; source and the sprite's Tints must
  // keep that order.
  std::array<gfx::PointF, 4> corners = {gfx::PointF{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
  const std::array<gfx::PointF, 4> source = {gfx::PointF{double(r.X0), double(r.Y0)},
                                             {double(r.X0), double(r.Y1)},
                                             {double(r.X1), double(r.Y1)},
                                             {double(r.X1), double(r.Y0)}};
  if (sprite.Angle != 0) {
    // The angle is in degrees about the centre, clockwise as y points down. A 4 by 2 sprite at
    // (10, 10) turned by 90 has centre (12, 11), and its top-left corner moves to (13, 9).
    const double a = sprite.Angle * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = x + w / 2, cy = y + h / 2;
    for (gfx::PointF& p : corners) {
      const double u = p.X - cx, v = p.Y - cy;
      p = {c * u - s * v + cx, s * u + c * v + cy};
    }
  }
  // The lens maps each corner to device pixels in single precision, as DrawTriangles would.
  std::array<gfx::Vertex, 4> quad;
  for (size_t i = 0; i < 4; ++i) {
    const Tint t = sprite.Tinted ? Tint::Of(sprite.Tints[i]) : Tint{};
    const gfx::PointF d = toDevice(corners[i].X, corners[i].Y);
    quad[i] = {float(d.X),      float(d.Y),        float(source[i].X), float(source[i].Y),
               t.Red * opacity, t.Green * opacity, t.Blue * opacity,   opacity};
  }
  run_.Add(quad);
}

const std::array<gfx::ColorBytes, 4>& Quads::coloursOf(const scene::Sprite& sprite, float opacity) {
  // Neighbours mostly share their colours (a particle system's tints, a layer's opacity).
  Colours& c = colours_;
  // Tints are compared only for tinted sprites, as they have no effect on others. The returned
  // array is overwritten by the next call that differs.
  if (sprite.Tinted == c.tinted && opacity == c.opacity && (!c.tinted || sprite.Tints == c.tints)) {
    return c.bytes;
  }
  c.tinted = sprite.Tinted;
  c.opacity = opacity;
  c.tints = sprite.Tints;
  if (sprite.Tinted) {
    for (size_t i = 0; i < 4; ++i) c.bytes[i] = tinted(sprite.Tints[i], opacity);
  } else {
    const uint8_t k = gfx::ByteOf(opacity);
    c.bytes.fill({k, k, k, k});
  }
  return c.bytes;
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
