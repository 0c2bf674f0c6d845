// Drawing onto GPU images. These calls are valid only on the frame loop's thread while a
// Window runs its loop or holds a Binding (see window.h); anywhere else they do nothing. Draws
// are queued and sent in batches of one target, texture, blend and filter, in call order, so
// thousands of sprites from one sheet cost one GPU call.
//
// Colours are premultiplied. A target's coordinates are its root image's: a sub-image target
// clips to its bounds.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"
#include "platform/gfx/path.h"
#include "platform/image/picture.h"

struct SDL_Texture;

namespace tarvik::gfx {

namespace detail {
class Device;
struct Root;
}  // namespace detail

// Replaces every pixel of the target's bounds: with transparent black, or with a colour.
void Clear(Image& target);
void Fill(Image& target, Color color);

void DrawImage(Image& target, const Image& source, const DrawOptions& options = {});

// Triangles from the source (pixel coordinates of its root, as Vertex::Src). Without a source
// the triangles are solid, coloured by their vertices alone. Indices index `vertices`. Colour
// factors above 1 are drawn as extra additive passes after the whole list, which is exact
// while the triangles of one call do not overlap.
void DrawTriangles(Image& target, std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                   const Image& source, const TriangleOptions& options = {});

// Quads from one source written straight into the draw queue, in the form the GPU takes: for
// sprite batches, which queue thousands a frame, so that no vertex list of their own is copied
// on the way. Drawn as DrawTriangles would draw the same quads: the texture and its sampling
// are chosen by the first quad (the crisp filter judges the enlargement by it), consecutive
// quads of one target, texture, blend and sampling are one GPU call, and colour factors above 1
// get their brightening passes (at once, each such quad costing calls of its own). Other
// drawing calls may come between two quads. A run lives on the frame loop's thread, within one
// frame, and borrows its images: the caller keeps them while it adds quads.
class QuadRun {
 public:
  QuadRun() = default;  // draws nothing
  QuadRun(const Image& target, const Image& source, Blend blend, Filter sampling);

  // Corners top-left, bottom-left, bottom-right, top-right, as two triangles.
  void Add(const std::array<Vertex, 4>& corners);
  // The source rectangle `from` (pixels of its root) upright onto the target's rectangle
  // (x0, y0)-(x1, y1), its corners coloured in Add's order: what Add draws for those corners
  // when no factor is above 1, with the colours already in the GPU's form.
  void AddUpright(float x0, float y0, float x1, float y1, const Rect& from,
                  const std::array<ColorBytes, 4>& colours);

 private:
  // Picks the texture and its sampling for an enlargement, once for the run.
  bool choose(double scale);

  detail::Device* device_ = nullptr;
  detail::Root* target_ = nullptr;
  detail::Root* source_ = nullptr;
  Rect clip_;
  Blend blend_ = Blend::SourceOver;
  Filter sampling_ = Filter::Nearest;
  SDL_Texture* texture_ = nullptr;  // chosen by the first quad
  bool linear_ = false;
  bool chosen_ = false;
  float inverseWidth_ = 1, inverseHeight_ = 1;
};

void FillPath(Image& target, const Path& path, Color color, const PathOptions& options = {});
// What FillPath covers of each device pixel inside `clip` (0 to 255, Area.Width() bytes a row),
// worked out on the processor: for pictures painted away from the loop thread, which may call
// it from any thread (options.Mode plays no part). Empty when nothing is covered.
struct Coverage {
  Rect Area;
  std::vector<uint8_t> Alpha;
};
Coverage Cover(const Path& path, const Rect& clip, const PathOptions& options = {});
void StrokePath(Image& target, const Path& path, const Stroke& stroke, Color color,
                const PathOptions& options = {});

// Pens over FillPath and StrokePath; without anti-aliasing a rectangle covers exactly the
// pixels whose centres it contains.
void FillRect(Image& target, float x, float y, float w, float h, Color color, bool antialias = false);
void StrokeRect(Image& target, float x, float y, float w, float h, float width, Color color,
                bool antialias = false);
void StrokeLine(Image& target, float x0, float y0, float x1, float y1, float width, Color color,
                bool antialias = true);
void FillCircle(Image& target, float cx, float cy, float r, Color color, bool antialias = true);
void StrokeCircle(Image& target, float cx, float cy, float r, float width, Color color,
                  bool antialias = true);

// Replaces the target's pixels where the picture lies (both in the target's coordinates).
void WritePixels(Image& target, const image::Picture& pixels);

// Counts of what reached the GPU on this thread's device since it was made: one batch is one
// GPU call. For measuring; nothing depends on them.
struct DrawStats {
  uint64_t Batches = 0;
  uint64_t Triangles = 0;
  // Time spent in the graphics driver's calls that draw batches: with a driver that draws on
  // the CPU, its share of the frame.
  double DriverSeconds = 0;
};
DrawStats Stats();

// The image's pixels as a CPU picture of its bounds. Waits for every queued draw.
image::Picture ReadPixels(const Image& image);

}  // namespace tarvik::gfx
