#include "ui/painter/round_shapes.h"

#include <cmath>

#include "game/render/pens.h"
#include "ui/painter/pens.h"

namespace tarvik::painter {
namespace {

// Device pixels a side past which a shape is drawn directly: a picture that large is not worth
// keeping, and no window is wider.
constexpr double kLargest = 4096;
constexpr double kSteps = 64;

int64_t quantised(double v) { return std::llround(v * kSteps); }

}  // namespace

void RoundShapes::Draw(const render::Canvas& canvas, gfx::Point min, gfx::Point max, double radius,
                       double width, gfx::Color color) {
  const auto direct = [&] {
    if (width > 0) {
      StrokeRound(canvas, min, max, color, radius, width);
    } else {
      FillRound(canvas, min, max, color, radius);
    }
  };
  const double scale = canvas.LensOf() ? canvas.LensOf()->Scale : 1;
  const gfx::Point origin = canvas.LensOf() ? canvas.LensOf()->Origin : gfx::Point{};
  const double x0 = min.X * scale - origin.X, y0 = min.Y * scale - origin.Y;
  const double w = (max.X - min.X) * scale, h = (max.Y - min.Y) * scale;
  if (!(w > 0) || !(h > 0) || w > kLargest || h > kLargest || !(width * scale < kLargest)) return direct();
  const double fx = x0 - std::floor(x0), fy = y0 - std::floor(y0);
  const Key key{quantised(w),  quantised(h), quantised(radius * scale), quantised(width * scale),
                quantised(fx), quantised(fy)};
  auto found = kept_.find(key);
  if (found == kept_.end()) {
    // The picture holds the shape with its stroke's outer half and a pixel of anti-aliasing.
    const int padding = int(std::ceil(width * scale / 2)) + 1;
    gfx::Image picture =
        gfx::Image::New(int(std::ceil(w + fx)) + 2 * padding, int(std::ceil(h + fy)) + 2 * padding);
    const render::Canvas blank = render::Canvas::Screen(picture, scale);
    // In the picture's logical pixels the shape starts at (padding + fraction) / scale.
    const double ox = (padding + fx) / scale, oy = (padding + fy) / scale;
    const gfx::Path path = gfx::Path::RoundedRect(float(ox), float(oy), float(ox + w / scale),
                                                  float(oy + h / scale), float(radius));
    constexpr gfx::Color kWhite{255, 255, 255, 255};
    if (width > 0) {
      const gfx::Stroke stroke{
          .Width = float(width), .Cap = gfx::LineCap::Square, .Join = gfx::LineJoin::Miter, .MiterLimit = 0};
      render::StrokePath(blank, path, stroke, kWhite);
    } else {
      render::FillPath(blank, path, kWhite);
    }
    const int64_t bytes = int64_t(picture.Width()) * picture.Height() * 4;
    while (used_ + bytes > budget_ && !recent_.empty()) {
      const auto last = kept_.find(recent_.back());
      used_ -= int64_t(last->second.picture.Width()) * last->second.picture.Height() * 4;
      kept_.erase(last);
      recent_.pop_back();
    }
    recent_.push_front(key);
    found = kept_.emplace(key, Shape{std::move(picture), padding, recent_.begin()}).first;
    used_ += bytes;
  } else {
    recent_.splice(recent_.begin(), recent_, found->second.at);
  }
  const Shape& shape = found->second;
  // Drawn one to one onto the device pixels, so the lens is already in the position.
  render::DrawImage(
      render::Canvas(canvas.Target()), shape.picture,
      {.Geo = gfx::Matrix::Translation(std::floor(x0) - shape.padding, std::floor(y0) - shape.padding),
       .Scale = gfx::ColorScale::Of(color)});
}

}  // namespace tarvik::painter
