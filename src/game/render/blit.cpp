/*
 * Draws part of a picture, choosing between the picture and its larger twin. Blit clips the part
 * and turns position and opacity into draw options, DrawPart makes the choice, and DrawTwin maps
 * the part into the twin. Both ways end in DrawRegion, and a twin that cannot be used falls back
 * to the sheet.
 */
#include "game/render/blit.h"

#include <cmath>

namespace tarvik::render {
namespace {

constexpr double kTwinScale = 1.5;

}  // namespace

bool DrawTwin(const Canvas& canvas, const gfx::Image& sheet, const gfx::Image& twin, const gfx::Rect& from,
              const gfx::DrawOptions& options) {
  const gfx::Rect& sb = sheet.Bounds();
  const gfx::Rect& tb = twin.Bounds();
  if (sb.Empty() || tb.Empty()) return false;
  // The empty check above keeps these divisors from being zero.
  const double rx = double(tb.Width()) / sb.Width(), ry = double(tb.Height()) / sb.Height();
  const auto mapX = [&](int c) { return tb.X0 + static_cast<int>(std::round((c - sb.X0) * rx)); };
  const auto mapY = [&](int c) { return tb.Y0 + static_cast<int>(std::round((c - sb.Y0) * ry)); };
  const gfx::Rect r =
      gfx::Rect::Ordered(mapX(from.X0), mapY(from.Y0), mapX(from.X1), mapY(from.Y1)).Intersect(tb);
  if (r.Empty()) return false;
  gfx::DrawOptions o = options;
  // Divides by the mapped size after rounding and clipping, so the result covers exactly the
  // part's logical size. With a twin four times as large, a part 10 wide maps to 40 and is scaled
  // by 0.25.
  o.Geo = gfx::Matrix::Scaling(double(from.Width()) / r.Width(), double(from.Height()) / r.Height())
              .Then(options.Geo);
  if (const auto& lens = canvas.LensOf()) o.Geo = o.Geo.Then(lens->GeoM());
  o.Sampling = gfx::Filter::Linear;
  // The lens is already in the geometry: draw onto the bare image.
  DrawRegion(Canvas(canvas.Target()), twin, r, o);
  return true;
}

void DrawPart(const Canvas& canvas, const gfx::Image& sheet, const gfx::Rect& from,
              const gfx::DrawOptions& options, bool twins) {
  const auto& lens = canvas.LensOf();
  if (lens && twins && lens->Scale >= kTwinScale && canvas.TwinSource() != nullptr) {
    // The twin's own test comes first, so DrawTwin never gets an empty image; when either fails,
    // control drops to the plain draw below.
    if (gfx::Image twin = canvas.TwinSource()->TwinOf(sheet);
        twin && DrawTwin(canvas, sheet, twin, from, options)) {
      return;
    }
  }
  DrawRegion(canvas, sheet, from, options);
}

void Blit(const Canvas& canvas, const gfx::Image& source, const gfx::Rect& from, double x, double y,
          bool twins, float opacity) {
  // Clipping does not move the target: if `from` starts 4 pixels left of the source, the source's
  // first column still lands on x.
  const gfx::Rect r = from.Intersect(source.Bounds());
  if (!source || r.Empty()) return;
  DrawPart(canvas, source, r,
           {.Geo = gfx::Matrix::Translation(x, y), .Scale = gfx::ColorScale::Uniform(opacity)}, twins);
}

}  // namespace tarvik::render
