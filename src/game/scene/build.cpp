#include "game/scene/build.h"

#include <algorithm>

#include "foundation/text/numbers.h"
#include "model/world/trigger.h"

namespace tarvik::scene {
namespace {

// Positions are sums of numbers from content (a graphic's size, a body's head offset, a shape's
// head drop) and from the wire (tiles, walk offsets): any of them may be near either end of the
// 64-bit range, so every sum saturates, and a sprite's fields are the nearest 32-bit values.
using text::SatAdd;
using text::SatMul;
using text::SatSub;

constexpr int64_t kHalfTile = kTile / 2;

int32_t narrow(int64_t v) { return text::SatCast<int32_t>(v); }

enum class Pass : uint8_t { Ground, Objects, Roof, None };

// The layers of a world shape with their passes read once.
struct Layers {
  std::array<Pass, grid::kTileLayers> pass{};
  std::array<bool, grid::kTileLayers> centred{};
  size_t count = 0;

  explicit Layers(std::span<const grid::Layer> layers) {
    count = std::min(layers.size(), grid::kTileLayers);
    for (size_t i = 0; i < count; ++i) {
      const std::string_view p = layers[i].Pass;
      pass[i] = p == "ground"    ? Pass::Ground
                : p == "objects" ? Pass::Objects
                : p == "roof"    ? Pass::Roof
                                 : Pass::None;
      centred[i] = layers[i].Centered;
    }
  }
};

// Margins of the cells walked beyond the view, for graphics that reach into it.
struct Margins {
  int64_t left, right, above, below;
};
constexpr Margins kGroundMargins{1, 1, 1, 1};
constexpr Margins kObjectMargins{4, 4, 1, 8};
constexpr Margins kRoofMargins{4, 9, 4, 8};

struct Window {
  int64_t x0, y0, x1, y1;  // inclusive; empty when x0 > x1 or y0 > y1
  int64_t Cols() const { return std::max<int64_t>(x1 - x0 + 1, 0); }
  int64_t Rows() const { return std::max<int64_t>(y1 - y0 + 1, 0); }
};

Window windowOf(const View& v, ViewSize size, const grid::Grid& g, Margins m) {
  return {std::max<int64_t>(1, SatSub(v.X, m.left + size.Cols / 2)),
          std::max<int64_t>(1, SatSub(v.Y, m.above + size.Rows / 2)),
          std::min(g.Width(), SatAdd(v.X, m.right + size.Cols / 2)),
          std::min(g.Height(), SatAdd(v.Y, m.below + size.Rows / 2))};
}

// Appends graphics to a sprite list, resolved through the shared content and culled against a
// picture of the given size.
class Placer {
 public:
  Placer(const content::Shared& shared, std::vector<Sprite>& out, ViewSize picture)
      : anim_(shared.Animations), out_(out), picture_(picture) {}

  // The graphic of number g as the content lists it, drawable or not.
  const content::Graphic* Find(int64_t g) const {
    const auto it = anim_.Graphics.find(g);
    return it == anim_.Graphics.end() ? nullptr : &it->second;
  }

  // The drawable graphic of number g at tick t: one step through its frames, a sheet above 0.
  // `find` looks a number up, as Find does.
  template <class FindGraphic>
  static const content::Graphic* Resolve(int64_t g, int64_t t, FindGraphic&& find) {
    if (g == 0) return nullptr;
    const content::Graphic* r = find(g);
    if (r != nullptr && !r->Frames.empty()) r = find(r->FrameAt(t));
    return r != nullptr && r->Sheet > 0 ? r : nullptr;
  }
  const content::Graphic* Resolve(int64_t g, int64_t t) const {
    return Resolve(g, t, [this](int64_t n) { return Find(n); });
  }

  // Draws graphic g at (x, y): centred puts its bottom edge on the tile's, centred across it.
  void Draw(int64_t g, int64_t x, int64_t y, int64_t t, bool centred) { Place(Resolve(g, t), x, y, centred); }

  void Place(const content::Graphic* r, int64_t x, int64_t y, bool centred) {
    Place(r, x, y, centred, [](Sprite&) {});
  }

  // As above, with `dress` filling the sprite's other fields before it is appended.
  template <class Dress>
  void Place(const content::Graphic* r, int64_t x, int64_t y, bool centred, Dress&& dress) {
    if (r == nullptr) return;
    if (centred) {
      x = SatAdd(x, SatSub(kHalfTile, r->W / 2));
      y = SatAdd(y, SatSub(kTile, r->H));
    }
    if (x < picture_.Cols && y < picture_.Rows && SatAdd(x, r->W) > 0 && SatAdd(y, r->H) > 0) {
      Sprite& s = out_.emplace_back(SpriteOf(*r, x, y));
      dress(s);
    }
  }

  static Sprite SpriteOf(const content::Graphic& r, int64_t x, int64_t y) {
    return {.Sheet = r.Sheet,
            .SrcX = narrow(r.X),
            .SrcY = narrow(r.Y),
            .W = narrow(r.W),
            .H = narrow(r.H),
            .X = narrow(x),
            .Y = narrow(y)};
  }

  const content::Anim& Anim() const { return anim_; }
  std::vector<Sprite>& Out() { return out_; }

 private:
  const content::Anim& anim_;
  std::vector<Sprite>& out_;
  ViewSize picture_;
};

// The entry of a four-heading table for a look number; 0 when the number is outside the table.
int64_t directional(const std::vector<content::Directional>& table, int64_t index, size_t heading) {
  return index > 0 && index < static_cast<int64_t>(table.size()) ? table[size_t(index)][heading] : 0;
}

// The roof trigger of a cell: the first roof-hiding trigger of its 3 x 3 neighbourhood, row by row.
uint8_t roofTriggerAround(const grid::Grid& g, int64_t x, int64_t y) {
  for (int64_t ny = y - 1; ny <= y + 1; ++ny) {
    for (int64_t nx = x - 1; nx <= x + 1; ++nx) {
      if (!g.InBounds(nx, ny)) continue;
      const uint8_t t = g.At(nx, ny).Trigger;
      if (world::UnderRoof(t)) return t;
    }
  }
  return 0;
}

// The particles of an aura drawn at view position (x, y), their graphics resolved by `now`.
template <class Resolve>
void placeAura(Placer& place, const Aura& a, int64_t x, int64_t y, Resolve&& now) {
  if (a.System == nullptr) return;
  const particles::ParticleSystem& s = *a.System;
  std::array<uint32_t, 4> colours = s.Tints;
  for (uint32_t& c : colours) c = c == 0 ? 0xffffff : c;
  const bool resized = s.ResizeW != 0 || s.ResizeH != 0;
  // The particles of one system mostly share their graphic: resolve it again only when it changes.
  int64_t graphic = 0;
  const content::Graphic* r = nullptr;
  for (const particles::Particle& p : a.Particles) {
    if (p.Graphic != graphic || r == nullptr) {
      graphic = p.Graphic;
      r = now(graphic);
    }
    if (r == nullptr) continue;
    const double angle = p.Angle > 0 && p.Angle <= 360 ? p.Angle + 180 : 0;
    if (resized) {
      // Not culled. The drawn width comes from the height value and the height from the width.
      Sprite& stretched = place.Out().emplace_back(Placer::SpriteOf(*r, SatAdd(x, p.X), SatAdd(y, p.Y)));
      stretched.Tinted = true;
      stretched.Tints = s.Tints;
      stretched.Additive = s.Additive;
      stretched.Angle = angle;
      stretched.DW = narrow(s.ResizeH);
      stretched.DH = narrow(s.ResizeW);
    }
    place.Place(r, SatAdd(x, p.X), SatAdd(y, p.Y), true, [&](Sprite& ordinary) {
      ordinary.Tinted = true;
      ordinary.Tints = colours;
      ordinary.Additive = s.Additive;
      ordinary.Angle = angle;
    });
  }
}

}  // namespace

ViewSize View::Size() const {
  if (Cols >= 1 && Rows >= 1) return {Cols, Rows};
  const grid::ViewSize& shaped = Grid != nullptr ? Grid->View() : grid::DefaultShape().View;
  if (shaped.Width >= 1 && shaped.Height >= 1) return {shaped.Width, shaped.Height};
  const grid::ViewSize& fallback = grid::DefaultShape().View;
  return {fallback.Width, fallback.Height};
}

Point View::ScreenOf(int64_t x, int64_t y) const {
  const ViewSize s = Size();
  return {SatSub(SatMul(SatSub(SatAdd(x, s.Cols / 2), X), kTile), OffX),
          SatSub(SatMul(SatSub(SatAdd(y, s.Rows / 2), Y), kTile), OffY)};
}

const Label* Scene::LabelOf(const Sprite& sprite) const {
  return sprite.Label >= 0 && size_t(sprite.Label) < labelCount_ ? &labels_[size_t(sprite.Label)] : nullptr;
}

void Scene::Clear() {
  sprites_.clear();
  labelCount_ = 0;
}

class Builder {
 public:
  Builder(const View& v, Scene& out)
      : v_(v),
        g_(*v.Grid),
        out_(out),
        size_(v.Size()),
        place_(*v.Shared, out.sprites_, v.Pixels()),
        layers_(g_.Layers()) {
    if (out_.resolved_.empty()) out_.resolved_.resize(kResolvedSlots);
    if (++out_.stamp_ == 0) {  // wrapped: old stamps could match again
      std::fill(out_.resolved_.begin(), out_.resolved_.end(), Scene::Resolved{});
      out_.stamp_ = 1;
    }
  }

  void Run() {
    ground();
    group();
    objects();
    for (const GroundAura& a : v_.Auras) {
      const Point p = v_.ScreenOf(a.X, a.Y);
      aura(a.Of, p.X, p.Y);
    }
    roofs();
    if (v_.Weather) {
      for (const Point& p : v_.WeatherAt) aura(*v_.Weather, p.X, p.Y);
    }
  }

 private:
  static constexpr size_t kResolvedSlots = 4096;  // a power of two
  static constexpr size_t kProbes = 8;

  // The graphic numbered g, as Placer::Find gives it, remembered for the rest of the build: the
  // content's map is a tree whose nodes are seldom in the cache, and a view asks for the same few
  // hundred numbers thousands of times.
  const content::Graphic* found(int64_t g) {
    size_t slot = size_t((uint64_t(g) * 0x9E3779B97F4A7C15ull) >> 52);
    for (size_t probe = 0; probe < kProbes; ++probe, slot = (slot + 1) & (kResolvedSlots - 1)) {
      Scene::Resolved& e = out_.resolved_[slot];
      if (e.stamp == out_.stamp_ && e.graphic == g) return static_cast<const content::Graphic*>(e.found);
      if (e.stamp != out_.stamp_) {
        const content::Graphic* r = place_.Find(g);
        e = {g, out_.stamp_, r};
        return r;
      }
    }
    return place_.Find(g);  // a crowded neighbourhood: look it up each time
  }

  const content::Graphic* resolve(int64_t g, int64_t t) {
    return Placer::Resolve(g, t, [this](int64_t n) { return found(n); });
  }
  // The graphic g resolved at the view's tick.
  const content::Graphic* now(int64_t g) { return resolve(g, v_.Tick); }
  void draw(int64_t g, int64_t x, int64_t y, int64_t t, bool centred) {
    place_.Place(resolve(g, t), x, y, centred);
  }

  template <class Visit>
  void walk(const Window& w, Visit&& visit) {
    for (int64_t y = w.y0; y <= w.y1; ++y) {
      const int64_t py = SatAdd(y * kTile, originY_);
      for (int64_t x = w.x0; x <= w.x1; ++x) visit(x, y, Point{SatAdd(x * kTile, originX_), py}, g_.At(x, y));
    }
  }

  void layersOf(const grid::Tile& tile, Point at, Pass pass) {
    for (size_t i = 0; i < layers_.count; ++i) {
      if (layers_.pass[i] == pass) place_.Place(now(tile.Layers[i]), at.X, at.Y, layers_.centred[i]);
    }
  }

  void ground() {
    const Window w = windowOf(v_, size_, g_, kGroundMargins);
    for (size_t i = 0; i < layers_.count; ++i) {
      if (layers_.pass[i] != Pass::Ground) continue;
      walk(w, [&](int64_t, int64_t, Point at, const grid::Tile& tile) {
        place_.Place(now(tile.Layers[i]), at.X, at.Y, layers_.centred[i]);
      });
    }
  }

  // Chains the items and the actors of each cell of the objects walk, in list order.
  void group() {
    objects_ = windowOf(v_, size_, g_, kObjectMargins);
    const size_t cells = size_t(objects_.Cols() * objects_.Rows());
    out_.firstItem_.assign(cells, -1);
    out_.firstActor_.assign(cells, -1);
    chain(v_.Items, out_.firstItem_, out_.nextItem_);
    chain(v_.Actors, out_.firstActor_, out_.nextActor_);
  }

  template <class T>
  void chain(std::span<const T> list, std::vector<int32_t>& first, std::vector<int32_t>& next) {
    next.assign(list.size(), -1);
    for (size_t i = list.size(); i-- > 0;) {
      const int64_t cell = cellOf(list[i].X, list[i].Y);
      if (cell < 0) continue;
      next[i] = first[size_t(cell)];
      first[size_t(cell)] = static_cast<int32_t>(i);
    }
  }

  int64_t cellOf(int64_t x, int64_t y) const {
    if (x < objects_.x0 || x > objects_.x1 || y < objects_.y0 || y > objects_.y1) return -1;
    return (y - objects_.y0) * objects_.Cols() + (x - objects_.x0);
  }

  void objects() {
    walk(objects_, [&](int64_t x, int64_t y, Point at, const grid::Tile& tile) {
      const size_t cell = size_t(cellOf(x, y));
      for (int32_t i = out_.firstItem_[cell]; i >= 0; i = out_.nextItem_[size_t(i)]) {
        place_.Place(now(v_.Items[size_t(i)].Graphic), at.X, at.Y, true);
      }
      for (int32_t i = out_.firstActor_[cell]; i >= 0; i = out_.nextActor_[size_t(i)]) {
        const Actor& a = v_.Actors[size_t(i)];
        actor(a, SatAdd(at.X, a.OffX), SatAdd(at.Y, a.OffY));
      }
      layersOf(tile, at, Pass::Objects);
    });
  }

  void roofs() {
    const uint8_t camera = g_.At(v_.X, v_.Y).Trigger;
    if (!world::IsRoofGroup(camera) && world::UnderRoof(camera)) return;  // indoors: no roof anywhere
    walk(windowOf(v_, size_, g_, kRoofMargins), [&](int64_t x, int64_t y, Point at, const grid::Tile& tile) {
      if (world::IsRoofGroup(camera) && roofTriggerAround(g_, x, y) == camera) return;
      layersOf(tile, at, Pass::Roof);
    });
  }

  void actor(const Actor& a, int64_t x, int64_t y) {
    const content::Anim& anim = place_.Anim();
    std::vector<Sprite>& out = out_.sprites_;
    const size_t h = a.Heading >= 1 && a.Heading <= 4 ? size_t(a.Heading - 1) : 2;
    const int64_t w = a.Walk > 0 ? a.Walk - 1 : 0;  // the counter comes from the wire
    const size_t start = out.size();
    if (!a.Invisible && a.Body > 0 && a.Body < static_cast<int64_t>(anim.Bodies.size())) {
      const content::Body& b = anim.Bodies[size_t(a.Body)];
      draw(b.Walk[h], x, y, w, true);
      const int64_t head = directional(anim.Heads, a.Head, h);
      if (head != 0) {
        // The head is drawn at its first frame, whose height sets how far it drops.
        const content::Graphic* first = resolve(head, 0);
        const int64_t drop = first != nullptr ? g_.HeadDrop(first->H) : 0;
        const int64_t headX = SatAdd(x, b.HeadX), headY = SatAdd(y, b.HeadY);
        place_.Place(first, headX, SatAdd(headY, drop), true);
        draw(directional(anim.Helmets, a.Helmet, h), headX, headY, 0, true);
        draw(directional(anim.Weapons, a.Weapon, h), x, y, w, true);
        draw(directional(anim.Shields, a.Shield, h), x, y, w, true);
      }
    }
    if (a.Fade > 0) {
      for (size_t i = start; i < out.size(); ++i) out[i].Opacity = a.Fade;
    }
    if (a.FX > 0 && a.FX < static_cast<int64_t>(anim.FXs.size())) {
      const content::FX& e = anim.FXs[size_t(a.FX)];
      const size_t from = out.size();
      draw(e.Graphic, SatAdd(x, e.OffX), SatAdd(y, e.OffY), a.FXTicks, true);
      for (size_t i = from; i < out.size(); ++i) {
        out[i].Translucent = true;
        out[i].Opacity = e.Opacity;
        out[i].Additive = e.Additive;
      }
    }
    for (const Aura& au : a.Auras) aura(au, x, y);
    // The guild is the second line under the name: without a name there is no line for it.
    if (a.Name.empty()) return;
    label(SatAdd(x, kHalfTile), SatAdd(y, kTile), a.Name, {}, a.NameColor, 0);
    if (!a.Guild.empty()) label(SatAdd(x, kHalfTile), SatAdd(y, kTile), a.Guild, "<", a.NameColor, 1);
  }

  // A label sprite; `open` non-empty brackets the text ("<" text ">").
  void label(int64_t x, int64_t y, std::string_view text, std::string_view open, Rgba color, int line) {
    if (out_.labelCount_ == out_.labels_.size()) out_.labels_.emplace_back();
    Label& l = out_.labels_[out_.labelCount_];
    l.Text.assign(open);
    l.Text.append(text);
    if (!open.empty()) l.Text.push_back('>');
    l.Color = color;
    l.Line = line;
    out_.sprites_.push_back(
        {.X = narrow(x), .Y = narrow(y), .Label = static_cast<int32_t>(out_.labelCount_)});
    ++out_.labelCount_;
  }

  void aura(const Aura& a, int64_t x, int64_t y) {
    placeAura(place_, a, x, y, [this](int64_t g) { return now(g); });
  }

  const View& v_;
  const grid::Grid& g_;
  Scene& out_;
  ViewSize size_;
  Placer place_;
  Layers layers_;
  Window objects_{};
  // ScreenOf(x, y) is (x * 32 + originX_, y * 32 + originY_).
  int64_t originX_ = SatSub(SatMul(SatSub(size_.Cols / 2, v_.X), kTile), v_.OffX);
  int64_t originY_ = SatSub(SatMul(SatSub(size_.Rows / 2, v_.Y), kTile), v_.OffY);
};

void Build(const View& view, Scene& out) {
  out.Clear();
  if (view.Shared == nullptr || view.Grid == nullptr) return;
  Builder(view, out).Run();
}

std::optional<Sprite> Graphic(const content::Shared& shared, int64_t graphic, int64_t tick, int64_t x,
                              int64_t y) {
  std::vector<Sprite> none;
  const Placer place(shared, none, {});
  const content::Graphic* r = place.Resolve(graphic, tick);
  if (r == nullptr) return std::nullopt;
  return Placer::SpriteOf(*r, x, y);
}

ViewSize Part(const content::Shared& shared, const grid::Grid& grid, TileRect rect,
              std::vector<Sprite>& out) {
  out.clear();
  const int64_t x0 = std::max<int64_t>(rect.X0, 1), y0 = std::max<int64_t>(rect.Y0, 1);
  const int64_t x1 = std::min(rect.X1, grid.Width() + 1), y1 = std::min(rect.Y1, grid.Height() + 1);
  if (x0 >= x1 || y0 >= y1) return {0, 0};
  const ViewSize picture{(x1 - x0) * kTile, (y1 - y0) * kTile};
  Placer place(shared, out, picture);
  const Layers layers(grid.Layers());
  const auto tiles = [&](auto&& visit) {
    for (int64_t y = y0; y < y1; ++y) {
      for (int64_t x = x0; x < x1; ++x) visit(grid.At(x, y), (x - x0) * kTile, (y - y0) * kTile);
    }
  };
  for (size_t i = 0; i < layers.count; ++i) {
    if (layers.pass[i] != Pass::Ground) continue;
    tiles([&](const grid::Tile& t, int64_t px, int64_t py) {
      place.Draw(t.Layers[i], px, py, 0, layers.centred[i]);
    });
  }
  for (Pass pass : {Pass::Objects, Pass::Roof}) {
    tiles([&](const grid::Tile& t, int64_t px, int64_t py) {
      for (size_t i = 0; i < layers.count; ++i) {
        if (layers.pass[i] == pass) place.Draw(t.Layers[i], px, py, 0, layers.centred[i]);
      }
    });
  }
  return picture;
}

std::span<const Sprite> Weather(const content::Shared& shared, const Aura& weather, std::span<const Point> at,
                                int64_t tick, ViewSize picture, std::vector<Sprite>& out) {
  out.clear();
  Placer place(shared, out, picture);
  for (const Point& p : at) {
    placeAura(place, weather, p.X, p.Y, [&](int64_t g) { return place.Resolve(g, tick); });
  }
  return out;
}

}  // namespace tarvik::scene
