// The batcher of textured quads that sprite drawing uses: consecutive quads of one sheet and one
// blend become one triangle draw. Sprites needing per-vertex work (tints, additive blending,
// rotation, stretching) and plain ones are never mixed in one batch, so a plain sprite is drawn
// exactly as it would be alone. Its lists keep their capacity, so a batch kept across frames
// allocates nothing once warm.
#pragma once

#include <cstdint>
#include <vector>

#include "game/render/canvas.h"
#include "game/scene/sprite.h"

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
  // Draws what is held, then empties the lists.
  void Flush();
  // Flushes and lets go of the canvas.
  void End();

  size_t Vertices() const { return vertices_.size(); }

  // Whether the sprite needs per-vertex work.
  static bool Special(const scene::Sprite& s) {
    return s.Tinted || s.Additive || s.Angle != 0 || s.DW != 0 || s.DH != 0;
  }

 private:
  Canvas canvas_;
  gfx::Image sheet_;
  bool additive_ = false;
  bool plain_ = false;
  std::vector<gfx::Vertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace tarvik::render
