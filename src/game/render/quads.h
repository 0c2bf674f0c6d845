// The batcher of textured quads that sprite drawing uses: consecutive quads of one sheet and one
// blend become one triangle draw. Sprites needing per-vertex work (tints, additive blending,
// rotation, stretching) and plain ones are never mixed in one batch, so a plain sprite is drawn
// exactly as it would be alone. The quads go straight into the draw queue (gfx::QuadRun): a
// frame queues thousands, and a list of the batch's own would only be copied on the way. A
// batch kept across frames allocates nothing once warm.
#pragma once

#include <array>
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
  // A logical point in device pixels, through the canvas's lens in single precision.
  gfx::PointF toDevice(double x, double y) const {
    float dx = float(x), dy = float(y);
    if (lensed_) dx = dx * scale_ - originX_, dy = dy * scale_ - originY_;
    return {dx, dy};
  }

  // The corner colours of an upright sprite, in bytes.
  const std::array<gfx::ColorBytes, 4>& coloursOf(const scene::Sprite& sprite, float opacity);

  // The colours of the last upright sprite, for its neighbours.
  struct Colours {
    bool tinted = false;
    float opacity = 1;
    std::array<uint32_t, 4> tints{};
    std::array<gfx::ColorBytes, 4> bytes{};  // white
  };
  Colours colours_;
  Canvas canvas_;
  bool lensed_ = false;
  float scale_ = 1, originX_ = 0, originY_ = 0;
  gfx::Image sheet_;
  gfx::Rect sheetBounds_;  // of sheet_
  bool additive_ = false;
  bool plain_ = false;
  gfx::QuadRun run_;
  size_t vertices_ = 0;
};

}  // namespace tarvik::render
