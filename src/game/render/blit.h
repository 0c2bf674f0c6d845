// Drawing a rectangle of a picture, through the picture's high-resolution twin when the canvas is
// enlarged 1.5 times or more and one exists. Interface pictures allow twins; the world's sprites
// do not, so the world keeps its pixel-art look at every scale.
#pragma once

#include "game/render/canvas.h"

namespace tarvik::render {

// The part `from` of the source (intersected with its bounds; nothing when empty) with its
// top-left corner at logical (x, y), all four colour factors scaled by the opacity.
void Blit(const Canvas& canvas, const gfx::Image& source, const gfx::Rect& from, double x, double y,
          bool twins, float opacity);

// The part `from` of the sheet, drawn with the options: through its twin when allowed and
// available, else the part itself.
void DrawPart(const Canvas& canvas, const gfx::Image& sheet, const gfx::Rect& from,
              const gfx::DrawOptions& options, bool twins);

// The part `from` of the sheet mapped into its twin (corners scaled by the size ratios, rounded
// half away from zero, clipped to the twin) and drawn there with the linear filter, shrunk back to
// the part's logical size. False, drawing nothing, when the mapped rectangle is empty.
bool DrawTwin(const Canvas& canvas, const gfx::Image& sheet, const gfx::Image& twin, const gfx::Rect& from,
              const gfx::DrawOptions& options);

}  // namespace tarvik::render
