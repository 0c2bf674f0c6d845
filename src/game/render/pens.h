// Shapes and text on a Canvas. Every coordinate and size is logical; through a lens the pens map
// positions and widths to device pixels, and text is shaped at the enlarged size so that glyphs
// are rasterised sharp at device resolution while the layout stays in logical units.
#pragma once

#include <string_view>

#include "game/render/canvas.h"
#include "platform/font/font.h"
#include "platform/gfx/path.h"
#include "platform/gfx/text.h"

namespace tarvik::render {

using gfx::Color;

void FillRect(const Canvas& canvas, float x, float y, float w, float h, Color color, bool antialias = false);
void StrokeRect(const Canvas& canvas, float x, float y, float w, float h, float width, Color color,
                bool antialias = false);
void StrokeLine(const Canvas& canvas, float x0, float y0, float x1, float y1, float width, Color color,
                bool antialias = true);
void FillCircle(const Canvas& canvas, float cx, float cy, float r, Color color, bool antialias = true);
void StrokeCircle(const Canvas& canvas, float cx, float cy, float r, float width, Color color,
                  bool antialias = true);

// The options' geometry is applied first, then the lens's; a stroke's width grows with the scale
// (cap, join and miter limit unchanged).
void FillPath(const Canvas& canvas, const gfx::Path& path, Color color, const gfx::PathOptions& options = {});
void StrokePath(const Canvas& canvas, const gfx::Path& path, const gfx::Stroke& stroke, Color color,
                const gfx::PathOptions& options = {});

// Lines end at line feeds; in text space the first line box's top is at y = 0 (see gfx/text.h).
void Text(const Canvas& canvas, std::string_view text, const font::Face& face, Color color,
          const gfx::TextOptions& options = {});

}  // namespace tarvik::render
