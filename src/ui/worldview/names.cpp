#include "ui/worldview/names.h"

#include <algorithm>

namespace tarvik::worldview {

namespace {

constexpr double kSize = 11;
constexpr double kLineStep = 13;

}  // namespace

void NameLayer::Draw(const render::Canvas& target, render::Images& images, const scene::Scene& scene,
                     const widgets::Sans& sans, const NamePlacing& at) {
  const std::span<const scene::Sprite> sprites = scene.Sprites();
  const auto first = std::ranges::find_if(sprites, [](const scene::Sprite& s) { return s.IsLabel(); });
  if (first == sprites.end() || !target) return;

  const gfx::Rect device = target.Target().Bounds();
  if (!img_ || img_.Width() != device.Width() || img_.Height() != device.Height()) {
    img_ = gfx::Image::New(device.Width(), device.Height());
  }
  gfx::Clear(img_);
  const render::Canvas layer = target.Layer(img_);
  double ox = at.X, oy = at.Y;
  if (!layer.Scaled()) {
    ox -= device.X0;
    oy -= device.Y0;
  }

  auto cutFrom = first;
  for (auto s = first; s != sprites.end(); ++s) {
    if (!s->IsLabel()) continue;
    images.Erase(layer, {cutFrom, s}, at.Filter, at.Scale, ox, oy);
    cutFrom = s + 1;
    const scene::Label* label = scene.LabelOf(*s);
    if (!label) continue;
    const scene::Rgba c = label->Color;
    widgets::Write(layer, sans, label->Text, s->X * at.Scale + ox,
                   at.Drop + s->Y * at.Scale + oy + label->Line * kLineStep,
                   gfx::Color::Straight(c.R, c.G, c.B, c.A), gfx::Align::Center, kSize);
  }
  images.Erase(layer, {cutFrom, sprites.end()}, at.Filter, at.Scale, ox, oy);

  gfx::DrawImage(target.Target(), img_, {.Geo = gfx::Matrix::Translation(device.X0, device.Y0)});
}

}  // namespace tarvik::worldview
