/*
 * Keeps premultiplied RGBA pixels in a reference-counted store that several views can look at. At,
 * Set, Row and Fill limit themselves to the view's bounds and then find bytes through pixel, which
 * works from the store's bounds. Sub shares the store, while Clone copies row by row into a new
 * one.
 */
#include "platform/image/picture.h"

#include <cstring>

namespace tarvik::image {

Color Color::Straight(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Adding 127 rounds to the nearest value: 200 at alpha 64 gives 12927 / 255 = 50.
  auto mul = [a](uint8_t c) { return static_cast<uint8_t>((c * a + 127) / 255); };
  return {mul(r), mul(g), mul(b), a};
}

Color Color::Unpremultiplied() const {
  if (A == 0) return {};
  if (A == 255) return *this;
  // The cap matters when a channel exceeds A, which would otherwise wrap in the cast.
  auto div = [this](uint8_t c) { return static_cast<uint8_t>(std::min(255, (c * 255 + A / 2) / A)); };
  return {div(R), div(G), div(B), A};
}

Picture::Picture(Rect bounds) {
  if (bounds.Empty()) return;
  store_ = std::make_shared<Store>();
  store_->bounds = bounds;
  store_->pixels.assign(static_cast<size_t>(bounds.Width()) * bounds.Height() * 4, 0);
  bounds_ = bounds;
}

// Needs a store and a point inside it; callers check their bounds first.
uint8_t* Picture::pixel(int x, int y) const {
  const Rect& s = store_->bounds;
  return store_->pixels.data() +
         (static_cast<size_t>(y - s.Y0) * s.Width() + static_cast<size_t>(x - s.X0)) * 4;
}

Color Picture::At(int x, int y) const {
  if (!bounds_.Contains({x, y})) return {};
  const uint8_t* p = pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

void Picture::Set(int x, int y, Color c) {
  if (!bounds_.Contains({x, y})) return;
  uint8_t* p = pixel(x, y);
  p[0] = c.R;
  p[1] = c.G;
  p[2] = c.B;
  p[3] = c.A;
}

std::span<uint8_t> Picture::Row(int y) {
  if (y < bounds_.Y0 || y >= bounds_.Y1) return {};
  return {pixel(bounds_.X0, y), static_cast<size_t>(Width()) * 4};
}

std::span<const uint8_t> Picture::Row(int y) const {
  if (y < bounds_.Y0 || y >= bounds_.Y1) return {};
  return {pixel(bounds_.X0, y), static_cast<size_t>(Width()) * 4};
}

Picture Picture::Sub(const Rect& r) const {
  Picture out;
  out.bounds_ = bounds_.Intersect(r);
  // An empty result takes no store, so it does not keep the parent's pixels alive.
  if (!out.bounds_.Empty()) out.store_ = store_;
  return out;
}

Picture Picture::Clone() const {
  Picture out(bounds_);
  for (int y = bounds_.Y0; y < bounds_.Y1; ++y) {
    std::memcpy(out.Row(y).data(), Row(y).data(), Row(y).size());
  }
  return out;
}

void Picture::Fill(const Rect& r, Color c) {
  Rect area = bounds_.Intersect(r);
  for (int y = area.Y0; y < area.Y1; ++y) {
    uint8_t* p = pixel(area.X0, y);
    for (int x = area.X0; x < area.X1; ++x, p += 4) {
      p[0] = c.R;
      p[1] = c.G;
      p[2] = c.B;
      p[3] = c.A;
    }
  }
}

}  // namespace tarvik::image
