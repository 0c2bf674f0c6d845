// The batcher of textured quads that sprite drawing uses: consecutive quads of one sheet and one
// blend become one triangle draw. Sprites needing per-vertex work (tints, additive blending,
// rotation, stretching) and plain ones are never mixed in one batch, so a plain sprite is drawn
// exactly as it would be alone. The quads go straight into the draw queue (gfx::QuadRun): a
// frame queues thousands, and a list of the batch's own would only be copied on the way. A
// batch kept across frames allocates nothing once warm.
#pragma once

#include <cstdint>

#include "game/render/canvas.h"
#include "game/scene/sprite.h"
#include "platform/gfx/draw.h"

namespace tarvik::render {

class Quads {
 public:
  // Indices are 16-bit in spirit: a batch never holds more than this many vertices.
  static constexpr size_t kMostVertices = 65536;

  // Starts drawing onto the canvas; anything still held is flushed to the old one first.
  void Begin(const Canvas& canvas);
  // One sprite's quad from the part `from` of the sheet at logical (x, y). Flushes first when the
  // sheet, the blend or the kind of sprite (plain or not) changes, or when the batch is full. The
  // batch holds the sheet until it is drawn.
  void Add(const gfx::Image& sheet, const gfx::Rect& from, double x, double y, float opacity,
           const scene::Sprite& sprite);
  // Ends the batch: the next quad starts another.
  void Flush();
  // Flushes and lets go of the canvas.
  void End();

  // The vertices of the batch so far.
  size_t Vertices() const { return vertices_; }

  // Whether the sprite needs per-vertex work.
  static bool Special(const scene::Sprite& s) {
    return s.Tinted || s.Additive || s.Angle != 0 || s.DW != 0 || s.DH != 0;
  }

 private:
  Canvas canvas_;
  gfx::Image sheet_;
  bool additive_ = false;
  bool plain_ = false;
  gfx::QuadRun run_;
  size_t vertices_ = 0;
};

}  // namespace tarvik::render
