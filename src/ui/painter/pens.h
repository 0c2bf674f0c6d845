// Pens shared by the launcher's screens and the painter of script draw lists: anti-aliased
// rounded rectangles, filled or outlined, and the width of a text at a size and weight. Points
// are whole logical pixels; the canvas maps them to its device.
#pragma once

#include <string_view>

#include "game/render/canvas.h"
#include "platform/font/font.h"
#include "platform/gfx/path.h"

namespace tarvik::painter {

// The rounded rectangle from min to max; the radius is held to half the shorter side, so a large
// one gives a capsule and never overlapping arcs.
gfx::Path RoundRect(gfx::Point min, gfx::Point max, double radius);
void FillRound(const render::Canvas& canvas, gfx::Point min, gfx::Point max, gfx::Color color, double radius);
// The outline of the same shape, centred on its edge: square caps, miter joins of limit 0.
void StrokeRound(const render::Canvas& canvas, gfx::Point min, gfx::Point max, gfx::Color color,
                 double radius, double width);

// The text's advance with the font at the size and weight, on one line.
double Measure(std::string_view text, const std::shared_ptr<const font::Font>& source, double size,
               float weight);

}  // namespace tarvik::painter
