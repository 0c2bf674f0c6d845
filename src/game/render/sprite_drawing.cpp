// The drawing half of the image cache: sprite lists onto canvases.
#include <cmath>

#include "foundation/text/numbers.h"
#include "game/render/images.h"

namespace tarvik::render {
namespace {

int clamped(int64_t v) { return text::SatCast<int>(v); }

// The sprite's source rectangle with its corners in order.
gfx::Rect sourceOf(const scene::Sprite& s) {
  return gfx::Rect::Ordered(s.SrcX, s.SrcY, clamped(int64_t{s.SrcX} + s.W), clamped(int64_t{s.SrcY} + s.H));
}

float opacityOf(const scene::Sprite& s) {
  if (s.Opacity > 0) return s.Opacity;
  return s.Translucent ? 0.5f : 1.0f;
}

}  // namespace

const gfx::Image& Images::sheetOf(int64_t number) {
  Held& h = held_[uint64_t(number) % held_.size()];
  if (h.entry != nullptr && h.number == number) {
    touch(*h.entry);
    return h.entry->img;
  }
  if (number <= 0 || !Sheet(number)) return none_;
  h = {number, &cache_.find(sheetPaths_.at(number))->second};
  return h.entry->img;
}

void Images::forgetSheets() {
  for (Held& h : held_) h = {};
}

void Images::Sprites(const Canvas& canvas, std::span<const scene::Sprite> sprites, double dx, double dy) {
  quads_.Begin(canvas);
  // Neighbours mostly share a sheet: it is looked up once for each run of them.
  int64_t number = 0;
  const gfx::Image* sheetPtr = &none_;
  for (const scene::Sprite& s : sprites) {
    if (s.IsLabel()) continue;
    if (s.Sheet != number) {
      number = s.Sheet;
      sheetPtr = &sheetOf(number);
    }
    const gfx::Image& sheet = *sheetPtr;
    if (!sheet) continue;
    // A plain sprite in the batch is a white quad at its opacity: the same pixels as a blit of
    // its rectangle without twins, at a fraction of the cost per sprite.
    quads_.Add(sheet, sourceOf(s), s.X + dx, s.Y + dy, opacityOf(s), s);
  }
  quads_.End();
}

void Images::Erase(const Canvas& layer, std::span<const scene::Sprite> sprites, gfx::Filter filter,
                   double scale, double dx, double dy) {
  // A cut is only coverage: at a scale that is not whole it is sampled linearly rather than
  // crisp, which would keep an enlarged copy of every sheet it cuts with.
  const std::optional<Lens>& lens = layer.LensOf();
  const double drawn = scale * (lens ? lens->Scale : 1);
  if (FilterFor(lens, filter) == gfx::Filter::Crisp && drawn != std::floor(drawn))
    filter = gfx::Filter::Linear;
  for (const scene::Sprite& s : sprites) {
    if (s.IsLabel() || s.Additive || s.Tinted) continue;
    const gfx::Image& sheet = sheetOf(s.Sheet);
    const gfx::Rect r = sourceOf(s).Intersect(sheet.Bounds());
    if (!sheet || r.Empty()) continue;
    const gfx::Matrix geo =
        gfx::Matrix::Scaling(scale, scale).Then(gfx::Matrix::Translation(s.X * scale + dx, s.Y * scale + dy));
    DrawRegion(layer, sheet, r,
               {.Geo = geo,
                .Scale = gfx::ColorScale::Uniform(opacityOf(s)),
                .Mode = gfx::Blend::DestinationOut,
                .Sampling = filter});
  }
}

void Images::Shrunk(const Canvas& canvas, std::span<const scene::Sprite> sprites, double factor) {
  for (const scene::Sprite& s : sprites) {
    if (s.IsLabel()) continue;
    const gfx::Image& sheet = sheetOf(s.Sheet);
    const gfx::Rect r = sourceOf(s).Intersect(sheet.Bounds());
    if (!sheet || r.Empty()) continue;
    const gfx::Matrix geo =
        gfx::Matrix::Scaling(factor, factor).Then(gfx::Matrix::Translation(s.X * factor, s.Y * factor));
    DrawRegion(canvas, sheet, r, {.Geo = geo, .Sampling = gfx::Filter::Linear});
  }
}

}  // namespace tarvik::render
