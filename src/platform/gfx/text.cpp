#include "platform/gfx/text.h"

#include <cmath>
#include <memory>

#include "platform/gfx/device.h"

namespace tarvik::gfx {
namespace {

using detail::Device;

constexpr int kSubpixelSteps = 4;  // glyph positions kept to a quarter pixel across a line

// Whether the matrix only moves: then glyphs can be snapped to device pixels, which keeps
// small text sharp. A lens that scales the face up and the geometry down by the same factor
// leaves rounding noise, hence the tolerance.
bool translationOnly(const Matrix& m) {
  constexpr double kTolerance = 1e-6;
  return std::abs(m.A - 1) < kTolerance && std::abs(m.B) < kTolerance && std::abs(m.C) < kTolerance &&
         std::abs(m.D - 1) < kTolerance;
}

}  // namespace

void DrawText(Image& target, std::string_view text, const font::Face& face, Color color,
              const TextOptions& options) {
  Device* dev = Device::Current();
  if (!dev || !target || !face.Source || text.empty() || !(face.Size > 0)) return;
  const font::Metrics metrics = font::MetricsOf(face);
  const double spacing =
      options.LineSpacing > 0 ? options.LineSpacing : metrics.Ascent + metrics.Descent + metrics.LineGap;
  const ColorScale k = ColorScale::Of(color).Times(options.Scale);
  const Matrix& m = options.Geo;
  const bool snap = translationOnly(m);
  const uint64_t fontId = face.Source->Id();
  const int64_t size64 = std::lround(face.Size * 64);
  const auto weight = static_cast<int32_t>(std::lround(face.Weight));

  double baseline = metrics.Ascent;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view lineText = text.substr(start, end - start);
    const std::shared_ptr<const font::Line> shaped = font::ShapeShared(face, lineText);
    const font::Line& line = *shaped;
    double x0 = 0;
    if (options.Primary == Align::Center) x0 = -line.Advance / 2;
    if (options.Primary == Align::End) x0 = -line.Advance;
    for (const font::ShapedGlyph& g : line.Glyphs) {
      double gx = x0 + g.X;
      double gy = baseline + g.Y;
      int sub = 0;
      if (snap) {
        // Snap in device space: the pen's whole pixel, plus a quarter-pixel step.
        const double dx = gx + m.Tx;
        const double fx = std::floor(dx);
        sub = static_cast<int>(std::floor((dx - fx) * kSubpixelSteps));
        gx = fx - m.Tx;
        gy = std::round(gy + m.Ty) - m.Ty;
      }
      const Device::GlyphKey key{fontId, g.Id, size64, weight, static_cast<int8_t>(sub)};
      const Device::GlyphEntry& e = dev->Glyph(key, [&] {
        return face.Source->Rasterize(g.Id, face.Size, face.Weight,
                                      static_cast<double>(sub) / kSubpixelSteps);
      });
      if (e.rect.Empty()) continue;
      const float aw = static_cast<float>(dev->GlyphAtlasWidth());
      const float ah = static_cast<float>(dev->GlyphAtlasHeight());
      const double left = gx + e.left, top = gy - e.top;
      const double right = left + e.rect.Width(), bottom = top + e.rect.Height();
      const float u0 = e.rect.X0 / aw, v0 = e.rect.Y0 / ah;
      const float u1 = e.rect.X1 / aw, v1 = e.rect.Y1 / ah;
      dev->Quad(*target.Rep()->root, target.Bounds(), dev->GlyphTexture(), options.Mode, !snap,
                {m.Apply(left, top), m.Apply(left, bottom), m.Apply(right, bottom), m.Apply(right, top)}, u0,
                v0, u1, v1, k);
    }
    baseline += spacing;
    start = end + 1;
  }
}

}  // namespace tarvik::gfx
