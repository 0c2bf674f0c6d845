// Interface pictures by address: files of the game, engine-drawn views, library pictures and
// game graphics, each sized into the item's box.
#include <algorithm>
#include <cmath>

#include "foundation/text/numbers.h"
#include "game/render/blit.h"
#include "game/scene/build.h"
#include "ui/painter/painter.h"
#include "ui/painter/slices.h"
#include "ui/painter/whole.h"

namespace tarvik::painter {
namespace {

constexpr std::string_view kScheme = "skarn://";
// Icons show at most this much of their graphic.
constexpr int kIconSide = 32;
// Game graphics grow by whole factors up to this.
constexpr double kLargestGrowth = 4;

bool startsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// A decimal whole number, or none.
std::optional<int64_t> number(std::string_view s) {
  if (auto n = text::ParseInt(s)) return *n;
  return std::nullopt;
}

// "kind/argument" cut at the first slash; the argument is empty without one.
std::pair<std::string_view, std::string_view> cut(std::string_view s) {
  const size_t slash = s.find('/');
  if (slash == std::string_view::npos) return {s, {}};
  return {s.substr(0, slash), s.substr(slash + 1)};
}

// Body and head of "B/H"; none unless both read and the body is above 0.
std::optional<std::pair<int64_t, int64_t>> character(std::string_view arg) {
  const auto [b, h] = cut(arg);
  const auto body = number(b), head = number(h);
  if (!body || !head || *body <= 0 || arg.find('/') == std::string_view::npos) return std::nullopt;
  return std::pair{*body, *head};
}

// Game graphics count 18 animation steps a second of the 60 frames.
int64_t clockOf(int64_t tick) { return text::SatMul(tick, 18) / 60; }

// The scale for growing a group of pictures into a box: smooth when it shrinks, a whole factor
// up to 4 when it grows.
double growth(double m) { return m >= 1 ? std::floor(std::min(m, kLargestGrowth)) : m; }

}  // namespace

// Picks the painter by prefix, and the order matters: files, views and library pictures return
// before the Fit test, so that scale type has no effect on them. An address that matches nothing
// paints nothing.
void Painter::Image(const render::Canvas& c, const dmgui::Draw& d, int64_t tick, const Views* views) const {
  const std::string_view address = d.Image;
  if (startsWith(address, "skarn://ui/")) {
    picture(c, d, address.substr(11));
    return;
  }
  if (startsWith(address, "skarn://view/")) {
    if (views == nullptr) return;
    const auto view = views->find(address.substr(13));
    if (view == views->end() || !view->second) return;
    // Both corners are made whole before ordering, so a negative size still gives a proper
    // rectangle: x 60.7 with width -20.5 gives 60 and 40, hence 40 to 60.
    view->second(c, gfx::Rect::Ordered(Whole(d.Pos.X), Whole(d.Pos.Y), Whole(d.Pos.X + d.Size.X),
                                       Whole(d.Pos.Y + d.Size.Y)));
    return;
  }
  if (startsWith(address, "skarn://lib/") || startsWith(address, "skarn://prefab/")) {
    library(c, d);
    return;
  }
  if (d.ScaleType == "Fit" && startsWith(address, kScheme)) {
    fit(c, d, tick);
    return;
  }
  const bool schemed = startsWith(address, kScheme);
  const auto [kind, arg] = cut(schemed ? address.substr(kScheme.size()) : address);
  const double x = Whole(d.Pos.X), y = Whole(d.Pos.Y);
  if (kind == "fx" || kind == "char") {
    sprites(c, GameSprites(address, tick), x, y);
    return;
  }
  const auto n = number(arg);
  if (!n || *n <= 0 || !schemed || sources_.Shared == nullptr) return;
  if (kind == "grh") {
    if (auto s = scene::Graphic(*sources_.Shared, *n, clockOf(tick), 0, 0)) {
      s->Opacity = d.ImageAlpha > 0 ? 0.5f : 1.f;
      sprites(c, {&*s, 1}, x, y);
    }
  } else if (kind == "icon") {
    Icon(c, *n, int(x), int(y));
  }
}

void Painter::sprites(const render::Canvas& c, std::span<const scene::Sprite> list, double x,
                      double y) const {
  if (sources_.Images != nullptr && !list.empty()) sources_.Images->Sprites(c, list, x, y);
}

void Painter::picture(const render::Canvas& c, const dmgui::Draw& d, std::string_view path) const {
  if (sources_.Images == nullptr || path.empty()) return;
  const gfx::Image img = sources_.Images->Load(path);
  if (!img) return;
  gfx::Rect src = ImageSource(img.Bounds(), d.ImageRect);
  const float opacity = float(std::clamp(1 - d.ImageAlpha, 0.0, 1.0));
  const int x = Whole(d.Pos.X), y = Whole(d.Pos.Y), w = Whole(d.Size.X), h = Whole(d.Size.Y);
  if (d.ScaleType == "Crop") src = CropSource(src, w, h);
  if (d.ScaleType == "Slice") {
    const std::vector<SlicePart> parts = SliceParts(src, {x, y, x + w, y + h}, d.Slice);
    for (const SlicePart& p : parts) {
      DrawPart(c, img, p.Src, p.Dst.X0, p.Dst.Y0, p.Dst.Width(), p.Dst.Height(), opacity);
    }
    // No parts means the slice has no usable centre, as with {{10, 10}, {10, 20}}; control then
    // falls through and the whole source is stretched.
    if (!parts.empty()) return;
  }
  if (w == src.Width() && h == src.Height() && d.ImageAlpha == 0) {
    render::Blit(c, img, src, x, y, true, 1);
    return;
  }
  // The tests above use whole sizes, but the stretch takes the unrounded one, so fractions of a
  // pixel survive and NaN or infinity has to be stopped here.
  if (!std::isfinite(d.Size.X) || !std::isfinite(d.Size.Y)) return;
  DrawPart(c, img, src, x, y, d.Size.X, d.Size.Y, opacity);
}

void Painter::library(const render::Canvas& c, const dmgui::Draw& d) const {
  if (!library_) return;
  const std::shared_ptr<LibPicture> pic = library_->Picture(std::string_view(d.Image).substr(kScheme.size()));
  if (!pic) return;
  // The GPU image is made at the first draw and kept with the picture, so later frames reuse it
  // until UseLibrary or Settle lets it go.
  if (!pic->Shown) pic->Shown = gfx::Image::FromPicture(pic->Pixels);
  const double pw = pic->Pixels.Width(), ph = pic->Pixels.Height();
  const double bw = d.Size.X, bh = d.Size.Y;
  double k = bw > 0 && bh > 0 && pw > 0 && ph > 0 ? std::min(bw / pw, bh / ph) : 0;  // NaN gives 0
  k = growth(k);
  if (!(k > 0) || !std::isfinite(k)) return;
  // A 64 x 64 picture in a 300 x 300 box has a ratio of 4.69, grows by 4 to 256 and starts at (300
  // - 256) / 2 = 22. Rounding keeps the corner on a whole pixel.
  const double x = std::round(d.Pos.X + (bw - pw * k) / 2), y = std::round(d.Pos.Y + (bh - ph * k) / 2);
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const float opacity = float(std::clamp(1 - d.ImageAlpha, 0.0, 1.0));
  render::DrawImage(c, pic->Shown,
                    {.Geo = gfx::Matrix::Scaling(k, k).Translate(x, y),
                     .Scale = gfx::ColorScale::Uniform(opacity),
                     .Sampling = k < 1 ? gfx::Filter::Linear : gfx::Filter::Nearest});
}

void Painter::fit(const render::Canvas& c, const dmgui::Draw& d, int64_t tick) const {
  const std::vector<scene::Sprite> fitted =
      FitSprites(GameSprites(d.Image, tick), Whole(d.Pos.X), Whole(d.Pos.Y), d.Size.X, d.Size.Y);
  sprites(c, fitted, 0, 0);
}

// The clock is fixed at 0, so an icon does not animate. A larger graphic is cut, not shrunk: of 40
// x 40 the top left 32 x 32 shows.
void Painter::Icon(const render::Canvas& c, int64_t graphic, int x, int y) const {
  if (sources_.Images == nullptr || sources_.Shared == nullptr) return;
  const auto s = scene::Graphic(*sources_.Shared, graphic, 0, 0, 0);
  if (!s) return;
  const gfx::Image sheet = sources_.Images->Sheet(s->Sheet);
  if (!sheet) return;
  render::Blit(c, sheet,
               gfx::Rect::Sized(s->SrcX, s->SrcY, std::min(s->W, kIconSide), std::min(s->H, kIconSide)), x, y,
               false, 1);
}

std::optional<gfx::Size> Painter::ImageSize(std::string_view path) const {
  if (sources_.Files == nullptr) return std::nullopt;
  const auto header = render::Fits(*sources_.Files, path);
  if (!header) return std::nullopt;
  return gfx::Size{header->Width, header->Height};
}

// Takes the address with or without the scheme; whatever it cannot resolve gives an empty list. An
// icon comes back whole, since the 32-pixel cut is made in Icon.
std::vector<scene::Sprite> Painter::GameSprites(std::string_view address, int64_t tick) const {
  if (sources_.Shared == nullptr) return {};
  if (startsWith(address, kScheme)) address.remove_prefix(kScheme.size());
  const auto [kind, arg] = cut(address);
  if (kind == "char") {
    if (const auto bh = character(arg)) return CharacterSprites(bh->first, bh->second);
    return {};
  }
  const auto n = number(arg);
  if (!n || *n <= 0) return {};
  const content::Shared& shared = *sources_.Shared;
  std::optional<scene::Sprite> s;
  if (kind == "fx") {
    const auto& fxs = shared.Animations.FXs;
    if (*n >= int64_t(fxs.size())) return {};
    const content::FX& fx = fxs[size_t(*n)];
    s = scene::Graphic(shared, fx.Graphic, clockOf(tick), fx.OffX, fx.OffY);
    if (s) s->Additive = fx.Additive, s->Opacity = fx.Opacity;
  } else if (kind == "grh") {
    s = scene::Graphic(shared, *n, clockOf(tick), 0, 0);
  } else if (kind == "icon") {
    s = scene::Graphic(shared, *n, 0, 0, 0);
  }
  if (!s) return {};
  return {*s};
}

std::vector<scene::Sprite> Painter::CharacterSprites(int64_t body, int64_t head) const {
  if (sources_.Shared == nullptr) return {};
  constexpr int64_t kSpot = 50;
  // The empty stage is built for the first character and kept for later ones; its shape is set
  // only then.
  if (!stage_) {
    stage_ = std::make_unique<grid::Grid>(grid::Grid::Sized(100, 100));
    stage_->SetShape(sources_.Shared->WorldShape);
  }
  const scene::Actor actor{.X = kSpot, .Y = kSpot, .Heading = 3, .Body = body, .Head = head};
  const scene::View view{
      .Shared = sources_.Shared, .Grid = stage_.get(), .X = kSpot, .Y = kSpot, .Actors = {&actor, 1}};
  scene::Scene built;
  scene::Build(view, built);
  // Subtracting the tile's screen corner makes positions relative to the item. In the test a 40 x
  // 40 body comes out at (-4, -8), so an item at (10, 10) shows it from (6, 2).
  const scene::Point at = view.ScreenOf(kSpot, kSpot);
  std::vector<scene::Sprite> out;
  for (scene::Sprite s : built.Sprites()) {
    if (s.IsLabel()) continue;
    s.X = text::SatCast<int32_t>(text::SatSub(s.X, at.X));
    s.Y = text::SatCast<int32_t>(text::SatSub(s.Y, at.Y));
    out.push_back(s);
  }
  return out;
}

// Scales the group by one factor, taken from its common bounds, so the sprites keep their places
// relative to each other. An empty list or a box without area gives nothing.
std::vector<scene::Sprite> FitSprites(std::span<const scene::Sprite> list, double x, double y, double w,
                                      double h) {
  if (list.empty() || !(w > 0) || !(h > 0)) return {};
  const auto widthOf = [](const scene::Sprite& s) { return s.DW != 0 ? s.DW : s.W; };
  const auto heightOf = [](const scene::Sprite& s) { return s.DH != 0 ? s.DH : s.H; };
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const scene::Sprite& s : list) {
    x0 = std::min(x0, double(s.X)), y0 = std::min(y0, double(s.Y));
    x1 = std::max(x1, double(s.X) + widthOf(s)), y1 = std::max(y1, double(s.Y) + heightOf(s));
  }
  if (!(x1 > x0) || !(y1 > y0)) return {};
  const double m = growth(std::min(w / (x1 - x0), h / (y1 - y0)));
  if (!std::isfinite(m) || !std::isfinite(x) || !std::isfinite(y)) return {};
  const double ox = x + (w - (x1 - x0) * m) / 2, oy = y + (h - (y1 - y0) * m) / 2;
  const auto place = [](double v) { return int32_t(Whole(std::round(v))); };
  std::vector<scene::Sprite> out(list.begin(), list.end());
  for (scene::Sprite& s : out) {
    const bool natural = s.DW == 0 && s.DH == 0;
    // Edges are rounded, not sizes, so sprites that touched still touch: at factor 0.5 with no
    // offset, spans 0 to 5 and 5 to 10 become 0 to 3 and 3 to 5. All four edges are computed
    // before X and Y are overwritten.
    const int32_t left = place((s.X - x0) * m + ox), top = place((s.Y - y0) * m + oy);
    const int32_t right = place((s.X + widthOf(s) - x0) * m + ox),
                  bottom = place((s.Y + heightOf(s) - y0) * m + oy);
    s.X = left, s.Y = top;
    if (m == 1 && natural) continue;
    // A zero DW or DH stands for the natural size, so a sprite shrunk to nothing is held to 1;
    // otherwise it would jump back to its full size.
    s.DW = std::max(1, right - left), s.DH = std::max(1, bottom - top);
  }
  return out;
}

// Handing over the library already in use leaves its images alone; null detaches it. The images
// are taken out explicitly because others may still share the old library after this call.
void Painter::UseLibrary(std::shared_ptr<LibPictures> library) {
  if (library_ && library_ != library) library_->TakeImages();  // dropped here, on the frame loop
  library_ = std::move(library);
}

void Painter::Settle() {
  if (library_) library_->TakeEvicted();  // their GPU images go here, on the frame loop
}

void DrawPart(const render::Canvas& canvas, const gfx::Image& picture, const gfx::Rect& from, double x,
              double y, double w, double h, float opacity) {
  // The scale comes from the clamped source, so whatever remains of it fills the full w by h: 10 x
  // 6 into 50 x 50 scales by 5 and 8.33. The empty test below also prevents dividing by zero.
  const gfx::Rect r = from.Intersect(picture.Bounds());
  if (!picture || r.Empty()) return;
  render::DrawPart(canvas, picture, r,
                   {.Geo = gfx::Matrix::Scaling(w / r.Width(), h / r.Height()).Translate(x, y),
                    .Scale = gfx::ColorScale::Uniform(opacity)},
                   true);
}

}  // namespace tarvik::painter
