#include "ui/worldview/names.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace tarvik::worldview {

namespace {

constexpr double kSize = 11;
constexpr double kLineStep = 13;
// What a label's ink or a cut sprite's filtered edge may reach beyond its box, in logical pixels
// (overhanging glyphs and accents; linear sampling's bleed, also under an enlarging lens).
constexpr double kLabelReach = kSize / 2 + 2;
constexpr double kSpriteReach = 2;
// The side of a cell of the grid that finds the steps near a step, in logical pixels: about a
// label's size.
constexpr int kCell = 64;
// The layer image's sides grow in steps of this many device pixels.
constexpr int kRoomStep = 64;

// The label written at (x, y) as widgets::Write writes it: centred lines from y down, and its
// shadow one pixel right and down.
NameLayer::Box labelBox(const widgets::Sans& sans, std::string_view text, double x, double y) {
  const font::Face face = widgets::BoldFace(sans, kSize);
  const font::Metrics m = font::MetricsOf(face);
  double widest = 0;
  int lines = 0;
  for (size_t start = 0; start <= text.size(); ++lines) {
    const size_t end = std::min(text.find('\n', start), text.size());
    widest = std::max(widest, font::Measure(face, text.substr(start, end - start)));
    start = end + 1;
  }
  const double height = lines * (m.Ascent + m.Descent + m.LineGap);
  return {x - widest / 2 - kLabelReach, y - kLabelReach, x + widest / 2 + 1 + kLabelReach,
          y + height + 1 + kLabelReach};
}

// The layer's pixels that a logical box touches, with one more around it, within `whole`.
gfx::Rect pixelsOf(const render::Canvas& layer, const NameLayer::Box& b, const gfx::Rect& whole) {
  double scale = 1, ox = 0, oy = 0;
  if (const auto& lens = layer.LensOf()) scale = lens->Scale, ox = lens->Origin.X, oy = lens->Origin.Y;
  const auto edge = [](double v, int lo, int hi) {
    return static_cast<int>(std::clamp(v, double(lo), double(hi)));
  };
  const gfx::Rect r{edge(std::floor(b.X0 * scale - ox) - 1, whole.X0, whole.X1),
                    edge(std::floor(b.Y0 * scale - oy) - 1, whole.Y0, whole.Y1),
                    edge(std::ceil(b.X1 * scale - ox) + 1, whole.X0, whole.X1),
                    edge(std::ceil(b.Y1 * scale - oy) + 1, whole.Y0, whole.Y1)};
  return r.Empty() ? gfx::Rect{} : r;
}

}  // namespace

void NameLayer::fileReset(const gfx::Rect& area) {
  area_ = area;
  cols_ = std::max(1, (area.Width() + kCell - 1) / kCell);
  rows_ = std::max(1, (area.Height() + kCell - 1) / kCell);
  if (cells_.size() < size_t(cols_) * size_t(rows_)) cells_.resize(size_t(cols_) * size_t(rows_));
  for (auto& cell : cells_) cell.clear();
}

// Calls `visit` with every cell that the box touches, until it returns true.
template <class Visit>
void NameLayer::eachCell(const Box& b, Visit&& visit) {
  const auto cell = [](double v, int origin, int count) {
    return static_cast<int>(std::clamp(std::floor((v - origin) / kCell), 0.0, double(count - 1)));
  };
  const int x0 = cell(b.X0, area_.X0, cols_), x1 = cell(b.X1, area_.X0, cols_);
  const int y0 = cell(b.Y0, area_.Y0, rows_), y1 = cell(b.Y1, area_.Y0, rows_);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (visit(cells_[size_t(y) * size_t(cols_) + size_t(x)])) return;
    }
  }
}

bool NameLayer::meetsLabel(const Box& b) {
  bool meets = false;
  eachCell(b, [&](const std::vector<Filed>& cell) {
    meets = std::ranges::any_of(cell, [&](const Filed& f) { return f.Label && f.Where.Meets(b); });
    return meets;
  });
  return meets;
}

std::optional<size_t> NameLayer::lastMeeting(const Box& b) {
  std::optional<size_t> last;
  eachCell(b, [&](const std::vector<Filed>& cell) {
    for (const Filed& f : cell) {
      if ((!last || f.Pass > *last) && f.Where.Meets(b)) last = f.Pass;
    }
    return false;
  });
  return last;
}

void NameLayer::schedule(const Step& step, bool writes) {
  // Pass i writes when i is even; cuts when odd.
  const size_t after = lastMeeting(step.Where).value_or(0);
  const size_t pass = (after % 2 == 0) == writes ? after : after + 1;
  while (used_ <= pass) {
    if (passes_.size() <= used_) passes_.emplace_back();
    passes_[used_++].Steps.clear();
  }
  passes_[pass].Steps.push_back(step);
  eachCell(step.Where, [&](std::vector<Filed>& cell) {
    cell.push_back({step.Where, pass, writes});
    return false;
  });
}

void NameLayer::Draw(const render::Canvas& target, render::Images& images, const scene::Scene& scene,
                     const widgets::Sans& sans, const NamePlacing& at) {
  const std::span<const scene::Sprite> sprites = scene.Sprites();
  const auto first = std::ranges::find_if(sprites, [](const scene::Sprite& s) { return s.IsLabel(); });
  if (first == sprites.end() || !target) return;

  const gfx::Rect device = target.Target().Bounds();
  if (device.Empty()) return;  // a view clipped away entirely
  // The steps are placed on a layer of the target's device size; only its part that the labels
  // touch gets pixels, below. Its lens is the layer's, and its logical bounds the target's.
  const render::Canvas whole = target.Layer(target.Target());
  const gfx::Rect area = whole.Scaled() ? target.Bounds() : gfx::Rect{0, 0, device.Width(), device.Height()};
  double ox = at.X, oy = at.Y;
  if (!whole.Scaled()) {
    ox -= device.X0;
    oy -= device.Y0;
  }

  // Each label is cut by every picture drawn after it: in plain order that is a cut between
  // every two labels. The steps are put in passes instead; a cut that reaches no label written
  // before it cuts nothing from the cleared layer and is left out.
  used_ = 0;
  written_.clear();
  fileReset(area);
  const auto labelAt = [&](const scene::Sprite& s, const scene::Label& label) {
    return std::pair{s.X * at.Scale + ox, at.Drop + s.Y * at.Scale + oy + label.Line * kLineStep};
  };
  for (auto s = first; s != sprites.end(); ++s) {
    if (s->IsLabel()) {
      const scene::Label* label = scene.LabelOf(*s);
      if (!label) continue;
      const auto [x, y] = labelAt(*s, *label);
      const Step step{&*s, labelBox(sans, label->Text, x, y)};
      written_.push_back(step.Where);
      schedule(step, true);
      continue;
    }
    const double x = s->X * at.Scale + ox, y = s->Y * at.Scale + oy;
    const Box where{x - kSpriteReach, y - kSpriteReach, x + s->W * at.Scale + kSpriteReach,
                    y + s->H * at.Scale + kSpriteReach};
    if (!meetsLabel(where)) continue;
    schedule({&*s, where}, false);
  }
  // Only the part that this frame's labels touch is cleared, drawn and laid over the target:
  // whatever earlier frames left elsewhere is never shown.
  const gfx::Rect full{0, 0, device.Width(), device.Height()};
  gfx::Rect inked;
  for (const Box& b : written_) inked = inked.United(pixelsOf(whole, b, full));
  if (inked.Empty()) return;
  // The layer's image holds that part alone (a few labels over a large view), pinned at its
  // corner on the target.
  const gfx::Point corner{device.X0 + inked.X0, device.Y0 + inked.Y0};
  // Grown in steps, and made again smaller once it is far larger than the labels need.
  const auto room = [](int need, int most) {
    return std::min(most, (need + kRoomStep - 1) / kRoomStep * kRoomStep);
  };
  const int w = room(inked.Width(), device.Width()), h = room(inked.Height(), device.Height());
  if (!img_ || img_.Width() < w || img_.Height() < h ||
      int64_t{img_.Width()} * img_.Height() > 4 * int64_t{w} * h) {
    img_ = gfx::Image::New(w, h);
  }
  const render::Canvas layer = target.Layer(img_, corner);
  if (!layer.Scaled()) {
    ox -= inked.X0;
    oy -= inked.Y0;
  }
  gfx::Image part = img_.Sub({0, 0, inked.Width(), inked.Height()});
  gfx::Clear(part);
  for (size_t i = 0; i < used_; ++i) {
    for (const Step& step : passes_[i].Steps) {
      if (i % 2 == 1) {
        images.Erase(layer, {step.Sprite, 1}, at.Filter, at.Scale, ox, oy);
        continue;
      }
      const scene::Label& label = *scene.LabelOf(*step.Sprite);
      const auto [x, y] = labelAt(*step.Sprite, label);
      const scene::Rgba c = label.Color;
      widgets::Write(layer, sans, label.Text, x, y, gfx::Color::Straight(c.R, c.G, c.B, c.A),
                     gfx::Align::Center, kSize);
    }
  }

  gfx::DrawImage(target.Target(), part, {.Geo = gfx::Matrix::Translation(corner.X, corner.Y)});
}

}  // namespace tarvik::worldview
