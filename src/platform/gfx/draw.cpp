#include "platform/gfx/draw.h"

#include <cmath>

#include "platform/gfx/device.h"

namespace tarvik::gfx {
namespace {

using detail::Device;
using detail::QueuedVertex;

constexpr uint32_t kQuad[] = {0, 1, 2, 0, 2, 3};

// The texture to sample and whether to sample it linearly, for a filter at a scale.
std::pair<SDL_Texture*, bool> sampled(Device& dev, detail::Root& root, Filter filter, double scale) {
  if (filter == Filter::Linear) return {dev.TextureOf(root), true};
  if (filter == Filter::Crisp && scale > 1 && std::abs(scale - std::round(scale)) > 1e-6) {
    // Linear sampling of a copy enlarged by a whole factor: every texel keeps its size and
    // only its edges are shaded, over less than one device pixel.
    if (SDL_Texture* big = dev.EnlargedOf(root, static_cast<int>(std::ceil(scale)))) {
      return {big, true};
    }
  }
  return {dev.TextureOf(root), false};
}

// The enlargement of a triangle list, judged by its first triangle's edges.
double scaleOf(std::span<const Vertex> v) {
  double most = 0;
  for (size_t i = 0; i + 1 < std::min<size_t>(v.size(), 3); ++i) {
    const double src = std::hypot(v[i + 1].SrcX - v[i].SrcX, v[i + 1].SrcY - v[i].SrcY);
    const double dst = std::hypot(v[i + 1].DstX - v[i].DstX, v[i + 1].DstY - v[i].DstY);
    if (src > 0) most = std::max(most, dst / src);
  }
  return most;
}

void solid(Image& target, const Rect& r, Color c, Blend blend) {
  Device* dev = Device::Current();
  if (!dev || !target || r.Empty()) return;
  const float x0 = static_cast<float>(r.X0), y0 = static_cast<float>(r.Y0);
  const float x1 = static_cast<float>(r.X1), y1 = static_cast<float>(r.Y1);
  ColorScale k = ColorScale::Of(c);
  QueuedVertex v[4] = {{x0, y0, 0, 0, k.R, k.G, k.B, k.A},
                       {x0, y1, 0, 0, k.R, k.G, k.B, k.A},
                       {x1, y1, 0, 0, k.R, k.G, k.B, k.A},
                       {x1, y0, 0, 0, k.R, k.G, k.B, k.A}};
  dev->Triangles(*target.Rep()->root, target.Bounds(), nullptr, blend, false, v, kQuad);
}

}  // namespace

void Clear(Image& target) { solid(target, target.Bounds(), {}, Blend::Copy); }

void Fill(Image& target, Color color) { solid(target, target.Bounds(), color, Blend::Copy); }

void DrawImage(Image& target, const Image& source, const DrawOptions& options) {
  Device* dev = Device::Current();
  if (!dev || !target || !source || source.Bounds().Empty()) return;
  detail::Root& root = *source.Rep()->root;
  const Matrix& m = options.Geo;
  auto [texture, linear] = sampled(*dev, root, options.Sampling, std::max(m.ScaleX(), m.ScaleY()));
  if (texture == nullptr) return;
  const Rect& s = source.Bounds();
  const float w = static_cast<float>(s.Width()), h = static_cast<float>(s.Height());
  const float tw = static_cast<float>(root.width), th = static_cast<float>(root.height);
  const float u0 = s.X0 / tw, v0 = s.Y0 / th, u1 = s.X1 / tw, v1 = s.Y1 / th;
  const ColorScale& k = options.Scale;
  auto corner = [&](float x, float y, float u, float v) {
    PointF p = m.Apply(x, y);
    return QueuedVertex{static_cast<float>(p.X), static_cast<float>(p.Y), u, v, k.R, k.G, k.B, k.A};
  };
  QueuedVertex v[4] = {corner(0, 0, u0, v0), corner(0, h, u0, v1), corner(w, h, u1, v1),
                       corner(w, 0, u1, v0)};
  dev->Triangles(*target.Rep()->root, target.Bounds(), texture, options.Mode, linear, v, kQuad);
}

void DrawTriangles(Image& target, std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                   const Image& source, const TriangleOptions& options) {
  Device* dev = Device::Current();
  if (!dev || !target || vertices.empty()) return;
  SDL_Texture* texture = nullptr;
  bool linear = false;
  float tw = 1, th = 1;
  if (source) {
    detail::Root& root = *source.Rep()->root;
    std::tie(texture, linear) = sampled(*dev, root, options.Sampling, scaleOf(vertices));
    if (texture == nullptr) return;
    tw = static_cast<float>(root.width);
    th = static_cast<float>(root.height);
  }
  const ColorScale& k = options.Scale;
  std::vector<QueuedVertex> queued;
  queued.reserve(vertices.size());
  for (const Vertex& v : vertices) {
    queued.push_back({v.DstX, v.DstY, v.SrcX / tw, v.SrcY / th, v.R * k.R, v.G * k.G, v.B * k.B, v.A * k.A});
  }
  dev->Triangles(*target.Rep()->root, target.Bounds(), texture, options.Mode, linear, queued, indices);
}

image::Picture ReadPixels(const Image& image) {
  Device* dev = Device::Current();
  if (!dev || !image) return image::Picture(image.Bounds());
  return dev->Read(*image.Rep()->root, image.Bounds());
}

}  // namespace tarvik::gfx
