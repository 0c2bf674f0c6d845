// Drawing onto GPU images. These calls are valid only on the frame loop's thread while a
// Window runs its loop or holds a Binding (see window.h); anywhere else they do nothing. Draws
// are queued and sent in batches of one target, texture, blend and filter, in call order, so
// thousands of sprites from one sheet cost one GPU call.
//
// Colours are premultiplied. A target's coordinates are its root image's: a sub-image target
// clips to its bounds.
#pragma once

#include <span>

#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"
#include "platform/gfx/path.h"
#include "platform/image/picture.h"

namespace tarvik::gfx {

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

void FillPath(Image& target, const Path& path, Color color, const PathOptions& options = {});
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
  // This thread's CPU time spent handing batches to the graphics driver: with a driver that
  // draws on the CPU, its share of the frame.
  double DriverSeconds = 0;
};
DrawStats Stats();

// The image's pixels as a CPU picture of its bounds. Waits for every queued draw.
image::Picture ReadPixels(const Image& image);

}  // namespace tarvik::gfx
