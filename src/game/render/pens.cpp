/*
 * Draws shapes and text by carrying logical coordinates to device pixels and passing them to the
 * matching gfx function with the canvas's target. Simple shapes are converted number by number,
 * paths keep their points and get a longer geometry, and text is shaped with a larger face. A
 * canvas without a lens draws with its coordinates unchanged.
 */
#include "game/render/pens.h"

namespace tarvik::render {
namespace {

// The lens as the pens use it: 32-bit scale and origin.
struct Mapper {
  // These defaults are the identity, so the pens need no branch for a canvas without a lens: x * 1
  // - 0 is x.
  float s = 1, ox = 0, oy = 0;
  explicit Mapper(const Canvas& canvas) {
    if (const auto& lens = canvas.LensOf()) {
      s = static_cast<float>(lens->Scale);
      ox = static_cast<float>(lens->Origin.X);
      oy = static_cast<float>(lens->Origin.Y);
    }
  }
  float X(float x) const { return x * s - ox; }
  float Y(float y) const { return y * s - oy; }
  // Lengths take the scale but not the origin: at scale 2 and origin 4, position 3 becomes 2 while
  // width 3 becomes 6.
  float Len(float v) const { return v * s; }
};

gfx::PathOptions lensed(const Canvas& canvas, const gfx::PathOptions& options) {
  gfx::PathOptions o = options;
  if (const auto& lens = canvas.LensOf()) o.Geo = options.Geo.Then(lens->GeoM());
  return o;
}

}  // namespace

void FillRect(const Canvas& canvas, float x, float y, float w, float h, Color color, bool antialias) {
  const Mapper m(canvas);
  gfx::FillRect(canvas.Target(), m.X(x), m.Y(y), m.Len(w), m.Len(h), color, antialias);
}

void StrokeRect(const Canvas& canvas, float x, float y, float w, float h, float width, Color color,
                bool antialias) {
  const Mapper m(canvas);
  gfx::StrokeRect(canvas.Target(), m.X(x), m.Y(y), m.Len(w), m.Len(h), m.Len(width), color, antialias);
}

void StrokeLine(const Canvas& canvas, float x0, float y0, float x1, float y1, float width, Color color,
                bool antialias) {
  const Mapper m(canvas);
  gfx::StrokeLine(canvas.Target(), m.X(x0), m.Y(y0), m.X(x1), m.Y(y1), m.Len(width), color, antialias);
}

void FillCircle(const Canvas& canvas, float cx, float cy, float r, Color color, bool antialias) {
  const Mapper m(canvas);
  gfx::FillCircle(canvas.Target(), m.X(cx), m.Y(cy), m.Len(r), color, antialias);
}

void StrokeCircle(const Canvas& canvas, float cx, float cy, float r, float width, Color color,
                  bool antialias) {
  const Mapper m(canvas);
  gfx::StrokeCircle(canvas.Target(), m.X(cx), m.Y(cy), m.Len(r), m.Len(width), color, antialias);
}

// The path keeps its logical points and the lens joins the options' geometry: the outline drawn is
// the path carried through both, and the framework widens a stroke by the geometry's scale.
void FillPath(const Canvas& canvas, const gfx::Path& path, Color color, const gfx::PathOptions& options) {
  gfx::FillPath(canvas.Target(), path, color, lensed(canvas, options));
}

void StrokePath(const Canvas& canvas, const gfx::Path& path, const gfx::Stroke& stroke, Color color,
                const gfx::PathOptions& options) {
  gfx::StrokePath(canvas.Target(), path, stroke, color, lensed(canvas, options));
}

void Text(const Canvas& canvas, std::string_view text, const font::Face& face, Color color,
          const gfx::TextOptions& options) {
  const auto& lens = canvas.LensOf();
  if (!lens) {
    gfx::DrawText(canvas.Target(), text, face, color, options);
    return;
  }
  font::Face big = face;
  big.Size = face.Size * lens->Scale;
  gfx::TextOptions o = options;
  // The enlarged text is shrunk first so that options.Geo still works in logical units. At scale 2
  // a size 10 face is shaped at 20, halved here, then doubled by the lens. The scale must not be
  // zero.
  o.Geo = gfx::Matrix::Scaling(1 / lens->Scale, 1 / lens->Scale).Then(options.Geo).Then(lens->GeoM());
  // Spacing belongs to the enlarged text space, so it grows with the face; the shrinking above
  // brings both back.
  o.LineSpacing = options.LineSpacing * lens->Scale;
  gfx::DrawText(canvas.Target(), text, big, color, o);
}

}  // namespace tarvik::render
