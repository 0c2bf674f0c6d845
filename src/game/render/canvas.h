// A Canvas is an image to draw on together with the lens that maps the caller's logical pixels
// to its device pixels. Every screen draws in logical pixels through a Canvas and never sees the
// scale: pictures, shapes and text come out at device resolution. A canvas is a small value made
// once a frame from the screen image (Screen) and handed down; layers and clipped parts derive
// their own canvases from it, so no registry of lenses exists anywhere.
//
//   render::Canvas screen = render::Canvas::Screen(image, 1.5);
//   render::Canvas panel = screen.Clip({20, 20, 220, 120});   // logical rectangle
//   render::FillRect(panel, 20, 20, 200, 100, {40, 30, 20, 255});
#pragma once

#include <optional>
#include <span>

#include "game/render/lens.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/image.h"

namespace tarvik::render {

// Finds the high-resolution twin of a picture (see images.h); drawing through an enlarged
// canvas asks it for interface pictures.
class Twins {
 public:
  virtual ~Twins() = default;
  // The twin of `picture`, or no image.
  virtual gfx::Image TwinOf(const gfx::Image& picture) = 0;
};

class Canvas {
 public:
  Canvas() = default;
  // Draws onto the image one to one.
  explicit Canvas(gfx::Image target) : target_(std::move(target)) {}

  // The screen image at this frame's drawing scale; a scale of exactly 1, of 0 or below 0 draws
  // one to one.
  static Canvas Screen(gfx::Image screen, double scale);

  // An offscreen layer of this canvas's device size, to be drawn afterwards onto this canvas's
  // target one to one at its device minimum corner. When this canvas is scaled the layer gets its
  // lens (Scaled() is true); otherwise the layer is drawn one to one and the caller subtracts
  // Bounds().X0/Y0 from its logical offsets itself.
  Canvas Layer(gfx::Image layer) const;
  // The same for a layer to be drawn with its pixel (0, 0) at the device point `at` of the
  // target's image (a layer for a small part of a large view): the caller subtracts `at` when
  // this canvas is not scaled.
  Canvas Layer(gfx::Image layer, gfx::Point at) const;
  // The part of this canvas inside a logical rectangle (minimum corner included, maximum
  // excluded), sharing its coordinates. A rectangle outside the image gives an empty part.
  Canvas Clip(const gfx::Rect& logical) const;
  // The image's bounds in logical coordinates.
  gfx::Rect Bounds() const;

  bool Scaled() const { return lens_.has_value(); }
  const std::optional<Lens>& LensOf() const { return lens_; }
  gfx::Image& Target() const { return target_; }
  explicit operator bool() const { return static_cast<bool>(target_); }

  // Where twins of pictures come from; it must outlive the canvas and those derived from it.
  Canvas WithTwins(Twins* twins) const;
  Twins* TwinSource() const { return twins_; }

 private:
  Canvas(gfx::Image target, std::optional<Lens> lens, Twins* twins)
      : target_(std::move(target)), lens_(lens), twins_(twins) {}

  mutable gfx::Image target_;  // a handle: drawing changes the pixels, not the handle
  std::optional<Lens> lens_;
  Twins* twins_ = nullptr;
};

// With a lens, the caller's geometry is followed by the lens's, and the default nearest filter
// becomes the crisp one under a scale that is not a whole number (texels of even size). A
// caller's explicit linear filter stays.
void DrawImage(const Canvas& canvas, const gfx::Image& source, const gfx::DrawOptions& options = {});
// The part `from` of the source (its root's pixels) drawn like DrawImage draws a sub-image of
// it, without making one.
void DrawRegion(const Canvas& canvas, const gfx::Image& source, const gfx::Rect& from,
                const gfx::DrawOptions& options = {});
// With a lens every vertex's position is rewritten in place to device pixels (the caller's list
// changes), and the filter rule of DrawImage applies.
void DrawTriangles(const Canvas& canvas, std::span<gfx::Vertex> vertices, std::span<const uint32_t> indices,
                   const gfx::Image& source, const gfx::TriangleOptions& options = {});

// The filter a drawing at this lens samples with.
gfx::Filter FilterFor(const std::optional<Lens>& lens, gfx::Filter asked);

}  // namespace tarvik::render
