/*
 * Draws text, rectangles and the button through the render functions. Button::Draw is built from
 * the other three helpers, and since later drawing covers earlier, the order of calls matters
 * throughout.
 */
#include "ui/widgets/text.h"

#include "game/render/pens.h"

namespace tarvik::widgets {

void Write(const render::Canvas& canvas, const Sans& sans, std::string_view text, double x, double y,
           gfx::Color color, gfx::Align align, double size) {
  const font::Face face = BoldFace(sans, size);
  gfx::TextOptions options;
  options.Primary = align;
  // The shadow goes first so that the coloured text lies over it; only the translation changes
  // between the two passes.
  options.Geo = gfx::Matrix::Translation(x + 1, y + 1);
  render::Text(canvas, text, face, {0, 0, 0, 255}, options);
  options.Geo = gfx::Matrix::Translation(x, y);
  render::Text(canvas, text, face, color, options);
}

void Fill(const render::Canvas& canvas, const gfx::Rect& rect, gfx::Color color) {
  render::FillRect(canvas, float(rect.X0), float(rect.Y0), float(rect.Width()), float(rect.Height()), color);
}

void Outline(const render::Canvas& canvas, const gfx::Rect& rect, gfx::Color color) {
  // The stroke runs half a pixel inside the edges, so that it covers exactly the rectangle's
  // border pixels rather than straddling pixel boundaries.
  render::StrokeRect(canvas, float(rect.X0) + 0.5f, float(rect.Y0) + 0.5f, float(rect.Width()) - 1,
                     float(rect.Height()) - 1, 1, color);
}

void Button::Draw(const render::Canvas& canvas, const Sans& sans, const Pointer& pointer) const {
  Fill(canvas, Rect, kBack);
  Outline(canvas, Rect, CursorIn(pointer, Rect) ? kHoverEdge : kEdge);
  // Dividing by 2.0 keeps the half pixel of an odd sum: edges 10 and 25 centre the label at 17.5.
  Write(canvas, sans, Label, (Rect.X0 + Rect.X1) / 2.0, Rect.Y0 + 4, kLabel, gfx::Align::Center, kLabelSize);
}

}  // namespace tarvik::widgets
