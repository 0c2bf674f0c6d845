// Solid rectangles and rectangle outlines gathered for one draw: the marks that screens lay over
// the world (zones, chart dots, a placing's tiles). They are drawn as one batch of triangles,
// queued like the world's sprites; a pen's fill would make the frame wait for every sprite
// queued before it.
#pragma once

#include <cstdint>
#include <vector>

#include "game/render/canvas.h"
#include "platform/gfx/draw.h"

namespace tarvik::render {

class Rects {
 public:
  void Fill(double x, double y, double w, double h, gfx::Color premultiplied);
  // The edge inside the rectangle, as the pens stroke it.
  void Outline(double x, double y, double w, double h, double width, gfx::Color color);
  // Draws what was gathered onto the canvas and empties the batch.
  void Draw(const Canvas& canvas);
  bool Empty() const { return vertices_.empty(); }

 private:
  std::vector<gfx::Vertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace tarvik::render
