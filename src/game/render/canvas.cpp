/*
 * Lets callers draw in logical coordinates whatever the enlargement of the target. A canvas pairs
 * a target image with an optional lens, and a device position is the logical one times the scale
 * minus the lens's origin. Layer, Clip and WithTwins derive new canvases from an existing one, and
 * the draw functions add the lens to the geometry before they call gfx.
 */
#include "game/render/canvas.h"

#include <array>
#include <cmath>

namespace tarvik::render {

Canvas Canvas::Screen(gfx::Image screen, double scale) {
  // Written as !(scale > 0) so that NaN is caught along with zero and negative scales. These and a
  // scale of 1 give a canvas without a lens.
  if (!screen || !(scale > 0) || scale == 1) return Canvas(std::move(screen));
  return Canvas(std::move(screen), Lens{scale, {0, 0}}, nullptr);
}

Canvas Canvas::Layer(gfx::Image layer) const {
  const gfx::Rect& b = target_.Bounds();
  return Layer(std::move(layer), {b.X0, b.Y0});
}

Canvas Canvas::Layer(gfx::Image layer, gfx::Point at) const {
  if (!lens_) return Canvas(std::move(layer), std::nullopt, twins_);
  // `at` is in device pixels and moves the origin. At scale 2 with the layer at 100, logical 60
  // becomes 120 - 100 = 20 in the layer.
  return Canvas(std::move(layer), Lens{lens_->Scale, {lens_->Origin.X + at.X, lens_->Origin.Y + at.Y}},
                twins_);
}

Canvas Canvas::Clip(const gfx::Rect& logical) const {
  if (!lens_) return Canvas(target_.Sub(logical), std::nullopt, twins_);
  const gfx::Rect device =
      lens_->Real({double(logical.X0), double(logical.Y0)}, {double(logical.X1), double(logical.Y1)});
  // The lens is passed on unchanged, so logical coordinates mean the same inside the clip as
  // outside it.
  return Canvas(target_.Sub(device), lens_, twins_);
}

gfx::Rect Canvas::Bounds() const { return lens_ ? lens_->Logical(target_.Bounds()) : target_.Bounds(); }

Canvas Canvas::WithTwins(Twins* twins) const { return Canvas(target_, lens_, twins); }

gfx::Filter FilterFor(const std::optional<Lens>& lens, gfx::Filter asked) {
  // At a scale such as 1.5, nearest sampling would make some source pixels one device pixel wide
  // and others two. Whole scales keep Nearest, and other filters pass through as asked.
  if (lens && asked == gfx::Filter::Nearest && lens->Scale != std::floor(lens->Scale))
    return gfx::Filter::Crisp;
  return asked;
}

void DrawImage(const Canvas& canvas, const gfx::Image& source, const gfx::DrawOptions& options) {
  const auto& lens = canvas.LensOf();
  if (!lens) {
    gfx::DrawImage(canvas.Target(), source, options);
    return;
  }
  gfx::DrawOptions o = options;
  // The caller's geometry applies first and the lens last, as the lens expects logical
  // coordinates.
  o.Geo = options.Geo.Then(lens->GeoM());
  o.Sampling = FilterFor(lens, options.Sampling);
  gfx::DrawImage(canvas.Target(), source, o);
}

void DrawRegion(const Canvas& canvas, const gfx::Image& source, const gfx::Rect& from,
                const gfx::DrawOptions& options) {
  const gfx::Rect r = from.Intersect(source.Bounds());
  if (!source || r.Empty()) return;
  const gfx::Matrix m = canvas.LensOf() ? options.Geo.Then(canvas.LensOf()->GeoM()) : options.Geo;
  const double w = r.Width(), h = r.Height();
  const auto corner = [&](double x, double y, int sx, int sy) {
    const gfx::PointF p = m.Apply(x, y);
    const gfx::ColorScale& k = options.Scale;
    return gfx::Vertex{float(p.X), float(p.Y), float(sx), float(sy), k.R, k.G, k.B, k.A};
  };
  // Top left, bottom left, bottom right, top right; the two triangles share the diagonal from the
  // first corner to the third.
  const std::array<gfx::Vertex, 4> quad = {corner(0, 0, r.X0, r.Y0), corner(0, h, r.X0, r.Y1),
                                           corner(w, h, r.X1, r.Y1), corner(w, 0, r.X1, r.Y0)};
  static constexpr std::array<uint32_t, 6> kQuad = {0, 1, 2, 0, 2, 3};
  // Calls gfx directly because the corners already include the lens; the Canvas version below
  // would apply it twice.
  gfx::DrawTriangles(canvas.Target(), quad, kQuad, source,
                     {.Mode = options.Mode, .Sampling = FilterFor(canvas.LensOf(), options.Sampling)});
}

void DrawTriangles(const Canvas& canvas, std::span<gfx::Vertex> vertices, std::span<const uint32_t> indices,
                   const gfx::Image& source, const gfx::TriangleOptions& options) {
  const auto& lens = canvas.LensOf();
  if (!lens) {
    gfx::DrawTriangles(canvas.Target(), vertices, indices, source, options);
    return;
  }
  const float s = static_cast<float>(lens->Scale);
  const float ox = static_cast<float>(lens->Origin.X), oy = static_cast<float>(lens->Origin.Y);
  // Rewrites the caller's vertices in place, so under a lens they hold device positions afterwards
  // and must be filled anew before another draw. At scale 2 and origin 10, 30 becomes 50.
  for (gfx::Vertex& v : vertices) {
    v.DstX = v.DstX * s - ox;
    v.DstY = v.DstY * s - oy;
  }
  gfx::TriangleOptions o = options;
  o.Sampling = FilterFor(lens, options.Sampling);
  gfx::DrawTriangles(canvas.Target(), vertices, indices, source, o);
}

}  // namespace tarvik::render
