/*
 * Turns the package's drawing calls into textured or plain triangles queued on the calling
 * thread's current Device. A draw from an image first settles which texture to sample: the
 * picture's own, a copy enlarged by a whole factor, or a copy made at the exact drawn size. Its
 * source coordinates then become fractions of that texture, and the vertices join the device's
 * batch. Single draws make this choice anew each time, while a QuadRun makes it once, at its first
 * quad, and writes most quads straight into the batch. Images that are views of one root share its
 * texture, so the view's bounds serve as clip or source rectangle. Without a current device
 * nothing is drawn.
 */
#include "platform/gfx/draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/gfx/device.h"
#include "platform/gfx/textures.h"

namespace tarvik::gfx {
namespace {

using detail::Device;
using detail::QueuedVertex;

// The texture to sample and whether to sample it linearly, for a filter at a scale.
std::pair<SDL_Texture*, bool> sampled(Device& dev, detail::Root& root, Filter filter, double scale) {
  if (filter == Filter::Linear) return {dev.TextureOf(root), true};
  // At scale 2.5 the copy is enlarged 3 times and then shrunk slightly by the linear sampler. The
  // tolerance lets a scale such as 2.0000001, left by matrix arithmetic, count as whole and need
  // no copy.
  if (filter == Filter::Crisp && scale > 1 && std::abs(scale - std::round(scale)) > 1e-6) {
    // Linear sampling of a copy enlarged by a whole factor: every texel keeps its size and
    // only its edges are shaded, over less than one device pixel.
    if (SDL_Texture* big = dev.EnlargedOf(root, static_cast<int>(std::ceil(scale)))) {
      return {big, true};
    }
  }
  // Also the way out when the enlarged copy would be too large: the picture still appears, with
  // texels of uneven size.
  return {dev.TextureOf(root), false};
}

// A whole picture drawn crisp and upright onto the device rectangle (x0, y0)-(x1, y1), at a scale
// that is not whole, comes from a copy at that size or is drawn through its blocks `onto` the
// target (see Device::ScaledOf); null otherwise.
Device::Prescaled prescaled(Device& dev, detail::Root& root, Filter filter, double x0, double y0, double x1,
                            double y1, const Device::Onto* onto = nullptr) {
  // An empty root would divide by zero below.
  if (filter != Filter::Crisp || root.width <= 0 || root.height <= 0) return {};
  const double scale = std::max((x1 - x0) / root.width, (y1 - y0) / root.height);
  // Written as a negation so that a NaN scale is turned away too.
  if (!(scale > 1) || std::abs(scale - std::round(scale)) <= 1e-6) return {};
  return dev.ScaledOf(root, x0, y0, x1, y1, static_cast<int>(std::ceil(scale)), onto);
}

// The enlargement of a triangle list, judged by its first triangle's edges.
double scaleOf(std::span<const Vertex> v) {
  double most = 0;
  // Measures the edges 0-1 and 1-2 only. For a quad in the usual corner order these are the left
  // and bottom edges, one for each axis: a 16 x 16 region drawn 40 wide and 32 high gives 2.5 and
  // 2, so 2.5. Edges without source length are skipped, and a list with none left gives 0, which
  // counts as not enlarged.
  for (size_t i = 0; i + 1 < std::min<size_t>(v.size(), 3); ++i) {
    const double src = std::hypot(v[i + 1].SrcX - v[i].SrcX, v[i + 1].SrcY - v[i].SrcY);
    const double dst = std::hypot(v[i + 1].DstX - v[i].DstX, v[i + 1].DstY - v[i].DstY);
    if (src > 0) most = std::max(most, dst / src);
  }
  return most;
}

// The device rectangle of a quad laid out as render's regions are (corners top-left, bottom-left,
// bottom-right, top-right; two triangles) when it is upright and shows the whole picture.
struct Upright {
  double X0, Y0, X1, Y1;
};
std::optional<Upright> uprightWhole(std::span<const Vertex> v, std::span<const uint32_t> indices,
                                    const detail::Root& root) {
  static constexpr uint32_t kQuad[] = {0, 1, 2, 0, 2, 3};
  if (v.size() != 4 || !std::ranges::equal(indices, kQuad)) return std::nullopt;
  const float w = static_cast<float>(root.width), h = static_cast<float>(root.height);
  // Compared exactly and against the root, not the image's bounds: a copy at the drawn size holds
  // the whole picture, so a quad over part of it can't use one. A quad that narrowly fails takes
  // the general path.
  const bool whole = v[0].SrcX == 0 && v[0].SrcY == 0 && v[1].SrcX == 0 && v[1].SrcY == h && v[2].SrcX == w &&
                     v[2].SrcY == h && v[3].SrcX == w && v[3].SrcY == 0;
  // The strict comparisons also turn away mirrored quads and those without area.
  const bool upright = v[0].DstX == v[1].DstX && v[2].DstX == v[3].DstX && v[0].DstY == v[3].DstY &&
                       v[1].DstY == v[2].DstY && v[0].DstX < v[2].DstX && v[0].DstY < v[1].DstY;
  if (!whole || !upright) return std::nullopt;
  return Upright{v[0].DstX, v[0].DstY, v[2].DstX, v[2].DstY};
}

void solid(Image& target, const Rect& r, Color c, Blend blend) {
  Device* dev = Device::Current();
  if (!dev || !target || r.Empty()) return;
  const double x0 = r.X0, y0 = r.Y0, x1 = r.X1, y1 = r.Y1;
  // A null texture means plain colour, so the texture coordinates are left at zero.
  dev->Quad(*target.Rep()->root, target.Bounds(), nullptr, blend, false,
            {PointF{x0, y0}, PointF{x0, y1}, PointF{x1, y1}, PointF{x1, y0}}, 0, 0, 0, 0, ColorScale::Of(c));
}

void putQuadIndices(const Device::Room& room) {
  // The indices count from the start of the batch, not of the quad: with 8 vertices already
  // queued, the quad gets 8, 9, 10, 8, 10, 11.
  for (size_t i = 0; i < 6; ++i) room.indices[i] = room.first + static_cast<int>(detail::kQuadIndices[i]);
}

}  // namespace

// Copy replaces what is there; blending over it would let the old pixels show through wherever the
// colour is not opaque.
void Clear(Image& target) { solid(target, target.Bounds(), {}, Blend::Copy); }

void Fill(Image& target, Color color) { solid(target, target.Bounds(), color, Blend::Copy); }

void DrawImage(Image& target, const Image& source, const DrawOptions& options) {
  Device* dev = Device::Current();
  if (!dev || !target || !source || source.Bounds().Empty()) return;
  detail::Root& root = *source.Rep()->root;
  const Matrix& m = options.Geo;
  const Rect& s = source.Bounds();
  const float w = static_cast<float>(s.Width()), h = static_cast<float>(s.Height());
  const std::array<PointF, 4> corners{m.Apply(0, 0), m.Apply(0, h), m.Apply(w, h), m.Apply(w, 0)};
  // Only a whole picture whose sides stay parallel to the axes can come from a copy at its drawn
  // size; sub-images and rotated or skewed draws go on to the general path.
  if (s == Rect{0, 0, root.width, root.height} && corners[0].X == corners[1].X &&
      corners[0].Y == corners[3].Y && corners[2].X == corners[3].X && corners[1].Y == corners[2].Y) {
    const Device::Onto onto{target.Rep()->root.get(), target.Bounds(), options.Mode, options.Scale};
    const auto copy = prescaled(*dev, root, options.Sampling, corners[0].X, corners[0].Y, corners[2].X,
                                corners[2].Y, &onto);
    // The blocks already went onto the target with this blend and colour, so queuing a quad as
    // well would blend the picture twice.
    if (copy.drawn) return;
    if (copy.texture) {
      dev->Quad(*target.Rep()->root, target.Bounds(), copy.texture, options.Mode, false, corners, copy.u0,
                copy.v0, copy.u1, copy.v1, options.Scale);
      return;
    }
  }
  auto [texture, linear] = sampled(*dev, root, options.Sampling, std::max(m.ScaleX(), m.ScaleY()));
  // Going on with a null texture would paint a plain rectangle, as solid does.
  if (texture == nullptr) return;
  const float tw = static_cast<float>(root.width), th = static_cast<float>(root.height);
  // Divided by the root's size, since the texture holds the whole root: a view from 16 to 32 of a
  // picture 64 wide spans 0.25 to 0.5. Being fractions, they fit an enlarged copy equally well.
  const float u0 = s.X0 / tw, v0 = s.Y0 / th, u1 = s.X1 / tw, v1 = s.Y1 / th;
  dev->Quad(*target.Rep()->root, target.Bounds(), texture, options.Mode, linear, corners, u0, v0, u1, v1,
            options.Scale);
}

void DrawTriangles(Image& target, std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                   const Image& source, const TriangleOptions& options) {
  Device* dev = Device::Current();
  if (!dev || !target || vertices.empty()) return;
  SDL_Texture* texture = nullptr;
  bool linear = false;
  float tw = 1, th = 1;
  std::array<float, 8> uv{};  // of an upright quad over a whole picture, in its copy at its size
  bool whole = false;
  if (source) {
    detail::Root& root = *source.Rep()->root;
    if (const auto quad = uprightWhole(vertices, indices, root)) {
      // Passes no `onto`, which carries a single colour for the whole picture, whereas these
      // vertices may each have their own.
      if (const auto copy = prescaled(*dev, root, options.Sampling, quad->X0, quad->Y0, quad->X1, quad->Y1);
          copy.texture) {
        texture = copy.texture;
        uv = {copy.u0, copy.v0, copy.u0, copy.v1, copy.u1, copy.v1, copy.u1, copy.v0};
        whole = true;
      }
    }
  }
  if (source && !whole) {
    detail::Root& root = *source.Rep()->root;
    // One texture and filter serve the whole list, chosen from its first triangle.
    std::tie(texture, linear) = sampled(*dev, root, options.Sampling, scaleOf(vertices));
    if (texture == nullptr) return;
    tw = static_cast<float>(root.width);
    th = static_cast<float>(root.height);
  }
  const ColorScale& k = options.Scale;
  // Borrowed from the device to spare an allocation; the next call to ScratchVertices empties it.
  std::vector<QueuedVertex>& queued = dev->ScratchVertices();
  queued.resize(vertices.size());
  const float iw = 1 / tw, ih = 1 / th;
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vertex& v = vertices[i];
    queued[i] = {v.DstX, v.DstY, v.SrcX * iw, v.SrcY * ih, v.R * k.R, v.G * k.G, v.B * k.B, v.A * k.A};
    // The copy has texture coordinates of its own, given in corner order. The index stays below 8
    // because a whole quad has exactly four vertices.
    if (whole) queued[i].u = uv[2 * i], queued[i].v = uv[2 * i + 1];
  }
  dev->Triangles(*target.Rep()->root, target.Bounds(), texture, options.Mode, linear, queued, indices);
}

QuadRun::QuadRun(const Image& target, const Image& source, Blend blend, Filter sampling)
    : device_(Device::Current()), blend_(blend), sampling_(sampling) {
  // A null device_ marks a run that draws nothing, and both ways of adding quads test it first.
  if (!device_ || !target || !source || target.Bounds().Empty()) {
    device_ = nullptr;
    return;
  }
  // Plain pointers that keep nothing alive: both images' roots must outlast the run.
  target_ = target.Rep()->root.get();
  source_ = source.Rep()->root.get();
  clip_ = target.Bounds();
  inverseWidth_ = 1 / static_cast<float>(source_->width);
  inverseHeight_ = 1 / static_cast<float>(source_->height);
}

// Runs once, so quads added later at another scale keep the first one's texture and filter. On
// failure it clears device_, which ends the run instead of trying again for each quad.
bool QuadRun::choose(double scale) {
  chosen_ = true;
  bool linear = false;
  std::tie(texture_, linear) = sampled(*device_, *source_, sampling_, scale);
  if (texture_ == nullptr) {
    device_ = nullptr;
    return false;
  }
  linear_ = linear;
  return true;
}

void QuadRun::Add(const std::array<Vertex, 4>& corners) {
  if (device_ == nullptr || (!chosen_ && !choose(scaleOf(corners)))) return;
  const float iw = inverseWidth_, ih = inverseHeight_;
  // A colour factor above 1 does not fit the 8-bit vertex colours, so such a quad goes as floats
  // through Triangles, which can add a brightening pass.
  const bool bright = std::any_of(corners.begin(), corners.end(),
                                  [](const Vertex& v) { return v.R > 1 || v.G > 1 || v.B > 1; });
  if (bright) {
    QueuedVertex queued[4];
    for (size_t i = 0; i < 4; ++i) {
      const Vertex& v = corners[i];
      queued[i] = {v.DstX, v.DstY, v.SrcX * iw, v.SrcY * ih, v.R, v.G, v.B, v.A};
    }
    device_->Triangles(*target_, clip_, texture_, blend_, linear_, queued, detail::kQuadIndices);
    return;
  }
  // All four vertices and six indices must be filled before anything else is queued, as the batch
  // already counts them.
  const Device::Room room = device_->Reserve({target_, clip_, texture_, blend_, linear_, false}, 4, 6);
  if (!room) return;
  for (size_t i = 0; i < 4; ++i) {
    const Vertex& v = corners[i];
    room.vertices[i] = {v.DstX, v.DstY, ColorBytes::Of(v.R, v.G, v.B, v.A), v.SrcX * iw, v.SrcY * ih};
  }
  putQuadIndices(room);
}

// Colours arrive as bytes, premultiplied and in the order top-left, bottom-left, bottom-right,
// top-right; they can't exceed 1, so no brightening pass is needed.
void QuadRun::AddUpright(float x0, float y0, float x1, float y1, const Rect& from,
                         const std::array<ColorBytes, 4>& colours) {
  if (device_ == nullptr) return;
  const float s0 = static_cast<float>(from.X0), t0 = static_cast<float>(from.Y0);
  const float s1 = static_cast<float>(from.X1), t1 = static_cast<float>(from.Y1);
  if (!chosen_) {
    // Built only to measure the scale, for the first quad of the run.
    const std::array<Vertex, 4> corners = {
        Vertex{x0, y0, s0, t0}, {x0, y1, s0, t1}, {x1, y1, s1, t1}, {x1, y0, s1, t0}};
    if (!choose(scaleOf(corners))) return;
  }
  const Device::Room room = device_->Reserve({target_, clip_, texture_, blend_, linear_, false}, 4, 6);
  if (!room) return;
  const float u0 = s0 * inverseWidth_, v0 = t0 * inverseHeight_;
  const float u1 = s1 * inverseWidth_, v1 = t1 * inverseHeight_;
  room.vertices[0] = {x0, y0, colours[0], u0, v0};
  room.vertices[1] = {x0, y1, colours[1], u0, v1};
  room.vertices[2] = {x1, y1, colours[2], u1, v1};
  room.vertices[3] = {x1, y0, colours[3], u1, v0};
  putQuadIndices(room);
}

void WritePixels(Image& target, const image::Picture& pixels) {
  Device* dev = Device::Current();
  if (!dev || !target) return;
  // Cut to the target's bounds, so that writing through a sub-image leaves the rest of its root
  // alone.
  dev->Write(*target.Rep()->root, pixels.Sub(target.Bounds()));
}

DrawStats Stats() {
  Device* dev = Device::Current();
  return dev ? DrawStats{dev->Batches(), dev->TrianglesDrawn(), dev->DriverSeconds()} : DrawStats{};
}

std::vector<TextureSize> LiveTextures() {
  std::vector<TextureSize> sizes;
  if (Device* dev = Device::Current()) {
    for (const auto& [w, h] : dev->LiveTextures()) sizes.push_back({w, h});
  }
  return sizes;
}

image::Picture ReadPixels(const Image& image) {
  Device* dev = Device::Current();
  // The caller still gets a picture with the image's bounds.
  if (!dev || !image) return image::Picture(image.Bounds());
  return dev->Read(*image.Rep()->root, image.Bounds());
}

}  // namespace tarvik::gfx
