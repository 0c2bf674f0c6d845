/*
 * Thin adapters that turn double corners and radii into float paths for the render pens; filling
 * and stroking both take their outline from RoundRect, so for equal corners and radius the two
 * share an edge.
 */
#include "ui/painter/pens.h"

#include "game/render/pens.h"

namespace tarvik::painter {

gfx::Path RoundRect(gfx::Point min, gfx::Point max, double radius) {
  return gfx::Path::RoundedRect(float(min.X), float(min.Y), float(max.X), float(max.Y), float(radius));
}

void FillRound(const render::Canvas& canvas, gfx::Point min, gfx::Point max, gfx::Color color,
               double radius) {
  render::FillPath(canvas, RoundRect(min, max, radius), color);
}

void StrokeRound(const render::Canvas& canvas, gfx::Point min, gfx::Point max, gfx::Color color,
                 double radius, double width) {
  // Width 4 on corners 20 to 60 covers 18 to 62.
  const gfx::Stroke stroke{
      .Width = float(width), .Cap = gfx::LineCap::Square, .Join = gfx::LineJoin::Miter, .MiterLimit = 0};
  render::StrokePath(canvas, RoundRect(min, max, radius), stroke, color);
}

double Measure(std::string_view text, const std::shared_ptr<const font::Font>& source, double size,
               float weight) {
  return font::Measure(font::Face{source, size, weight}, text);
}

}  // namespace tarvik::painter
